#include "image_application.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace linkwright {

namespace {

int qtArgc = 1;
char qtProgramName[] = "linkwright-cli";
char* qtArgv[] = {qtProgramName, nullptr};

// Qt's notes about its environment (no runtime directory, no display) are
// noise on a script's standard error.
void reportQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  std::fprintf(stderr, "linkwright-cli: %s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::_Exit(1);
}

}  // namespace

int& imageApplicationArgc() {
  return qtArgc;
}

char** imageApplicationArgv() {
  return qtArgv;
}

void prepareImageApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler(reportQtErrors);
}

}  // namespace linkwright
