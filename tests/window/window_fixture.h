#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/random_source.h"
#include "run/figure_catalogue.h"
#include "window/classic_form.h"
#include "window/window_session.h"

namespace linkwright::testing {

// The whole of a file, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return file.readAll();
}

// A main window as the program opens it, for a Qt Test class to derive from
// (after QObject): a fresh random source, the C locale, and a temporary
// working directory of its own, where a run writes logfile.dat. Call open()
// from init() and close() from cleanup(); failures count as test failures.
class WindowFixture {
 protected:
  void open() {
    QLocale::setDefault(QLocale::c());
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
    QVERIFY(QDir::setCurrent(directory_->path()));
    random_ = std::make_unique<RandomSource>();
    session_ = std::make_unique<WindowSession>(*random_);
    window_ = std::make_unique<ClassicForm>(*session_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void close() {
    window_.reset();
    session_.reset();
    QVERIFY(QDir::setCurrent(startDirectory_));
    // A test may have taken the write permission away; the directory must go.
    QFile::setPermissions(directory_->path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    directory_.reset();
  }

  ClassicForm& window() { return *window_; }
  WindowSession& session() { return *session_; }
  const QTemporaryDir& directory() const { return *directory_; }

  // The control of that object name; stops the program when there is none.
  template <typename T>
  T* control(const QString& name) {
    T* found = window_->findChild<T*>(name);
    if (found == nullptr) qFatal("no control %s", qPrintable(name));
    return found;
  }

  void pressRun() { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }

  // The text of one result field, by its control name.
  QString field(std::string_view name) {
    return control<QLineEdit>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())))
        ->text();
  }

  // The twelve result texts, in field order.
  std::array<QString, kResultFieldCount> fields() {
    std::array<QString, kResultFieldCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = field(fieldFigures()[i].key);
    return texts;
  }

  // logfile.dat as the last run left it in the working directory.
  static QByteArray log() { return readFile(QStringLiteral("logfile.dat")); }
  static qsizetype lineCount(const QByteArray& text) { return text.count("\r\n"); }

  // The message of the error box the last run opened; closes the box.
  QString takeErrorMessage() {
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("runError"));
    if (box == nullptr) return QStringLiteral("<no message box>");
    const QString text = box->text();
    if (!box->isVisible()) return QStringLiteral("<hidden message box>");
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
  }

 private:
  // Where the program started: each test goes back there before its
  // directory is removed.
  const QString startDirectory_ = QDir::currentPath();
  std::unique_ptr<QTemporaryDir> directory_;
  std::unique_ptr<RandomSource> random_;
  std::unique_ptr<WindowSession> session_;
  std::unique_ptr<ClassicForm> window_;
};

}  // namespace linkwright::testing
