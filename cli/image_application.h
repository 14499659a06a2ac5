#pragma once

#include <memory>

namespace linkwright {

// Starts a Qt application of type `Application` (QGuiApplication for images,
// QApplication for charts) for drawing into files: on the offscreen
// platform unless QT_QPA_PLATFORM names another, with only Qt's errors passed
// to standard error and a fatal one ending the program with status 1 rather
// than an abort.
template <typename Application>
std::unique_ptr<Application> startImageApplication();

// What startImageApplication needs of the program: Qt keeps references to
// the argument count and vector for the application's lifetime.
int& imageApplicationArgc();
char** imageApplicationArgv();
void prepareImageApplication();

template <typename Application>
std::unique_ptr<Application> startImageApplication() {
  prepareImageApplication();
  return std::make_unique<Application>(imageApplicationArgc(), imageApplicationArgv());
}

}  // namespace linkwright
