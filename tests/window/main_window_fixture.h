#pragma once

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "engine/random_source.h"
#include "window/main_window.h"

namespace linkwright::testing {

// The main window as the program opens it on a first start, for a Qt Test
// class to derive from (after QObject): the C locale, no kept layout, log
// choice or recent files, and a temporary working directory of its own.
// Call openMainWindow() from init() and closeMainWindow() from cleanup().
class MainWindowFixture {
 protected:
  void openMainWindow() {
    QLocale::setDefault(QLocale::c());
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
    QVERIFY(QDir::setCurrent(directory_->path()));
    QSettings().clear();
    random_ = std::make_unique<RandomSource>();
    window_ = std::make_unique<MainWindow>(*random_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void closeMainWindow() {
    window_.reset();
    QVERIFY(QDir::setCurrent(startDirectory_));
    directory_.reset();
  }

  const QString startDirectory_ = QDir::currentPath();
  std::unique_ptr<QTemporaryDir> directory_;
  std::unique_ptr<RandomSource> random_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace linkwright::testing
