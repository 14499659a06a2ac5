#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpontaneKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <memory>

#include "engine/random_source.h"
#include "window/classic_form.h"
#include "window/main_window.h"
#include "window/study_panel.h"

using linkwright::MainWindow;

namespace {

// The value a control shows: a slider's position, a list's entry and text, a
// spin box's text.
QString valueOf(QWidget* control) {
  if (auto* slider = qobject_cast<QAbstractSlider*>(control))
    return QString::number(slider->value());
  if (auto* list = qobject_cast<QComboBox*>(control))
    return QStringLiteral("%1 %2").arg(list->currentIndex()).arg(list->currentText());
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text();
  return QStringLiteral("<not a control>");
}

// One notch down over the middle of `control`, as the mouse sends it: to
// its window, which passes it to the widget under the pointer and on to its
// parents while none takes it.
void turnWheelOver(QWidget* control) {
  QWindow* window = control->window()->windowHandle();
  const QPointF at = control->mapTo(control->window(), QRectF(control->rect()).center());
  QWheelEvent wheel(at, control->mapToGlobal(QRectF(control->rect()).center()), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::sendEvent(window, &wheel);
}

}  // namespace

// The wheel changes only a control the user has chosen; over any other it
// scrolls the form.
class WheelGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("LinkwrightTest"));
    QCoreApplication::setApplicationName(QStringLiteral("wheel_guard_test"));
    QSettings().clear();
  }

  void theWheelChangesOnlyAFocusedControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inForm");  // in the scrolling form, or in the Study panel
    QTest::newRow("zoom scroll bar") << "hscale" << true;
    QTest::newRow("list") << "RemoteLAN" << true;
    QTest::newRow("study setting") << "studyFirstSetting" << false;
    QTest::newRow("study runs") << "studyRuns" << false;
  }
  void theWheelChangesOnlyAFocusedControl() {
    QFETCH(QString, name);
    QFETCH(bool, inForm);
    linkwright::RandomSource random;
    MainWindow window(random);
    linkwright::StudyPanel panel([] { return linkwright::Scenario{}; });
    // Low enough that the form scrolls.
    window.resize(900, 400);
    QWidget& shown = inForm ? static_cast<QWidget&>(window) : panel;
    shown.show();
    shown.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&shown));
    auto* control = shown.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QScrollBar* formScroll =
        window.findChild<QScrollArea*>(QStringLiteral("formScroll"))->verticalScrollBar();
    QVERIFY(formScroll->maximum() > 0);
    // The focus elsewhere first: taking it scrolls its control into view.
    (inForm ? window.form().findChild<QWidget*>(QStringLiteral("Command1"))
            : panel.findChild<QWidget*>(QStringLiteral("runStudy")))
        ->setFocus();
    formScroll->setValue(formScroll->maximum() / 2);
    const int scrolledTo = formScroll->value();
    const QString before = valueOf(control);

    turnWheelOver(control);
    QCOMPARE(valueOf(control), before);
    QVERIFY(!window.isWindowModified());
    // Over the form the notch scrolls it instead.
    if (inForm) QVERIFY(formScroll->value() > scrolledTo);

    // Chosen, by a click or Tab, the control takes the wheel.
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
    QVERIFY(control->focusPolicy() & Qt::ClickFocus);
    control->setFocus();
    QVERIFY(control->hasFocus());
    turnWheelOver(control);
    QVERIFY(valueOf(control) != before);
  }
};

QTEST_MAIN(WheelGuardTest)
#include "wheel_guard_test.moc"
