#include "window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "output/packet_log_file.h"
#include "raster/window_fonts.h"
#include "run/figure_catalogue.h"
#include "run/run_simulation.h"
#include "scenario/setting_registry.h"
#include "window/canvas_view.h"
#include "window/classic_result_places.h"
#include "window/decimal_separator.h"
#include "window/delay_budget_panel.h"
#include "window/list_box.h"
#include "window/logo_image.h"
#include "window/result_line_edits.h"
#include "window/run_record.h"
#include "window/setting_marks.h"
#include "window/twips.h"

namespace linkwright {

namespace {

const QString kCaption = QStringLiteral("Ostrelle - Linkwright V1.2 (October 2004)");
const QString kNotice = QStringLiteral(
    "The figures shown are a simulation for planning only: they vary from run to run and are "
    "no measurement of a real network.");

// Places a widget at a layout rectangle given in the window's twips; a
// widget inside a group is moved into the group's own coordinates.
template <typename Widget>
Widget* placed(Widget* widget, int left, int top, int width, int height) {
  QRect rect = twipsRect(left, top, width, height);
  QWidget* parent = widget->parentWidget();
  if (parent != nullptr && !parent->isWindow()) rect.translate(-parent->pos());
  widget->setGeometry(rect);
  return widget;
}

QLabel* addLabel(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  auto* label = new QLabel(text, parent);
  // Narrow labels wrap onto a second line within their height.
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return placed(label, left, top, width, height);
}

QLineEdit* addTextBox(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  return placed(box, left, top, width, height);
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return placed(box, left, top, width, height);
}

// A list of a setting's catalogue.
ListBox* addList(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* list = new ListBox(findSetting(name)->catalogue, parent);
  list->setObjectName(QString::fromLatin1(name));
  return placed(list, left, top, width, height);
}

QGroupBox* addGroup(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width, int height) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QString::fromLatin1(name));
  return placed(group, left, top, width, height);
}

QWidget* addSwatch(QWidget* parent, const char* name, QColor colour, int left, int top, int width,
                   int height) {
  auto* swatch = new QWidget(parent);
  swatch->setObjectName(QString::fromLatin1(name));
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, colour);
  swatch->setPalette(palette);
  swatch->setAutoFillBackground(true);
  return placed(swatch, left, top, width, height);
}

// Keeps the two boxes of an MTU pair opposite: a click on either sets the
// other to the opposite of the value the clicked box now has. Setting the
// partner raises no click here; where something does raise it, the
// partner's handler finds the first box already right and changes nothing.
void keepOpposite(QCheckBox* first, QCheckBox* second) {
  QObject::connect(first, &QCheckBox::clicked, second,
                   [first, second] { second->setChecked(!first->isChecked()); });
  QObject::connect(second, &QCheckBox::clicked, first,
                   [first, second] { first->setChecked(!second->isChecked()); });
}

// The control of a setting: its object name is the setting's name.
template <typename Control>
Control* settingControl(const QWidget& window, std::string_view name) {
  const QString objectName = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  auto* control = window.findChild<Control*>(objectName);
  if (control == nullptr) qFatal("no control for setting %s", qPrintable(objectName));
  return control;
}

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString resultToolTip(const FigureInfo& info) {
  return fromView(info.label) + QStringLiteral(" (") + fromView(info.unit) + QStringLiteral("): ") +
         fromView(info.meaning);
}

// A red frame around a control a run stopped at.
QString faultStyle(const QWidget& control) {
  if (qobject_cast<const QComboBox*>(&control) != nullptr) {
    return QStringLiteral("QComboBox { border: 2px solid #d00000; }");
  }
  if (qobject_cast<const QLineEdit*>(&control) != nullptr) {
    return QStringLiteral("QLineEdit { border: 2px solid #d00000; }");
  }
  return QStringLiteral("* { color: #d00000; }");
}

}  // namespace

MainWindow::MainWindow(RandomSource& random, QWidget* parent) : QWidget(parent), random_(random) {
  setObjectName(QStringLiteral("mainscreen"));
  setWindowTitle(kCaption);
  setFont(standardFont());
  setFixedSize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));

  // Creation order is drawing and keyboard order: groups first, so the
  // controls placed on them lie in front.
  buildPlots();
  buildSettings();
  buildResults();
  buildOthers();
  buildDelayBudget();
  setScenario(Scenario{});
  marks_ = new SettingMarks(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildPlots() {
  const QFont titleFont = windowFont(8.25, true);
  auto* qualityTitle =
      addLabel(this, QStringLiteral("Call quality - R Factor"), 4440, 240, 4815, 255);
  qualityTitle->setObjectName(QStringLiteral("callqualityTitle"));
  qualityTitle->setFont(titleFont);
  callquality_ = placed(new CanvasView(kPlotControlWidthTwips, kQualityControlHeightTwips, this),
                        720, 480, kPlotControlWidthTwips, kQualityControlHeightTwips);
  callquality_->setObjectName(QStringLiteral("callquality"));
  callquality_->setToolTip(
      QStringLiteral("The running R factor of the last run, packet by packet"));
  auto* delayTitle =
      addLabel(this, QStringLiteral("Packet Delay (milliseconds)"), 4440, 2520, 3015, 255);
  delayTitle->setObjectName(QStringLiteral("graphTitle"));
  delayTitle->setFont(titleFont);
  graph_ = placed(new CanvasView(kPlotControlWidthTwips, kDelayControlHeightTwips, this), 720, 2760,
                  kPlotControlWidthTwips, kDelayControlHeightTwips);
  graph_->setObjectName(QStringLiteral("graph"));
  graph_->setToolTip(QStringLiteral(
      "The delay of each packet of the last run in ms: played black, discarded green, lost red"));
}

void MainWindow::buildSettings() {
  const QString occupancy = QStringLiteral("Occupancy");
  const QString interval = QStringLiteral("Interval (S)");
  const QString mtu500 = QStringLiteral("MTU Size 500");
  const QString mtu1500 = QStringLiteral("MTU Size 1500");

  QGroupBox* localLanGroup =
      addGroup(this, "Frame3", QStringLiteral("Local LAN"), 720, 5280, 2415, 1815);
  addList(localLanGroup, "LocalLan", 840, 5640, 2175, 315);
  addTextBox(localLanGroup, "LocalLanOccup", 840, 6120, 615, 285);
  addLabel(localLanGroup, occupancy, 1560, 6120, 975, 255);
  addCheckBox(localLanGroup, "LocalDuplex", {}, 840, 6600, 255, 255);
  addLabel(localLanGroup, QStringLiteral("Duplex mismatch"), 1560, 6600, 1455, 375);

  QGroupBox* localAccessGroup =
      addGroup(this, "Frame4", QStringLiteral("Local Access"), 720, 7200, 2415, 2295);
  addList(localAccessGroup, "LocalLink", 840, 7560, 2175, 315);
  addTextBox(localAccessGroup, "LocalAccOccup", 840, 8040, 615, 285);
  addLabel(localAccessGroup, occupancy, 1560, 8040, 975, 255);
  addCheckBox(localAccessGroup, "LocalQoSControl", QStringLiteral("QoS Enabled"), 840, 8400, 1455,
              375);
  addCheckBox(localAccessGroup, "Check1", mtu500, 840, 8760, 1335, 255);
  addCheckBox(localAccessGroup, "Check2", mtu1500, 840, 9000, 1575, 375);

  QGroupBox* coreGroup =
      addGroup(this, "Frame5", QStringLiteral("Core IP Network"), 3360, 5880, 2415, 3615);
  addList(coreGroup, "routeflap", 3480, 6240, 1095, 315);
  addLabel(coreGroup, QStringLiteral("Route flap"), 4680, 6240, 975, 375);
  addTextBox(coreGroup, "routeflapinterval", 3480, 6600, 855, 285);
  addLabel(coreGroup, interval, 4680, 6600, 855, 375);
  addList(coreGroup, "linkfail", 3480, 7200, 1095, 315);
  addLabel(coreGroup, QStringLiteral("Link failures"), 4680, 7200, 855, 375);
  addTextBox(coreGroup, "linkfailinterval", 3480, 7560, 855, 285);
  addLabel(coreGroup, interval, 4680, 7560, 855, 375);
  addTextBox(coreGroup, "Base_Delay", 3480, 8280, 735, 285);
  addLabel(coreGroup, QStringLiteral("Delay (mS)"), 4320, 8280, 855, 495);
  addTextBox(coreGroup, "Jitter", 3480, 8640, 735, 285);
  addLabel(coreGroup, QStringLiteral("Jitter (mS)"), 4320, 8640, 735, 375);
  addTextBox(coreGroup, "CoreLossRate", 3480, 9000, 735, 285);
  addLabel(coreGroup, QStringLiteral("Loss %"), 4320, 9000, 735, 375);

  QGroupBox* remoteLanGroup =
      addGroup(this, "Frame7", QStringLiteral("Remote LAN"), 6000, 5280, 2415, 1815);
  addList(remoteLanGroup, "RemoteLAN", 6120, 5640, 2175, 315);
  addTextBox(remoteLanGroup, "RemoteLanOccup", 6120, 6120, 615, 285);
  addLabel(remoteLanGroup, occupancy, 6840, 6120, 1095, 255);
  addCheckBox(remoteLanGroup, "RemoteDuplex", {}, 6120, 6600, 255, 255);
  addLabel(remoteLanGroup, QStringLiteral("Duplex mismatch"), 6840, 6600, 1335, 375);

  QGroupBox* remoteAccessGroup =
      addGroup(this, "Frame6", QStringLiteral("Remote Access"), 6000, 7200, 2415, 2295);
  addList(remoteAccessGroup, "RemoteLink", 6120, 7560, 2175, 315);
  addTextBox(remoteAccessGroup, "RemoteAccOccup", 6120, 8040, 615, 285);
  addLabel(remoteAccessGroup, occupancy, 6840, 8040, 1095, 255);
  addCheckBox(remoteAccessGroup, "RemoteQoSControl", QStringLiteral("QoS Enabled"), 6120, 8280,
              1575, 495);
  addCheckBox(remoteAccessGroup, "Check3", mtu500, 6120, 8760, 1935, 255);
  addCheckBox(remoteAccessGroup, "Check4", mtu1500, 6120, 9120, 1935, 255);

  QGroupBox* endpointGroup =
      addGroup(this, "Frame2", QStringLiteral("Endpoint Configuration"), 8640, 7080, 2415, 1695);
  addList(endpointGroup, "codectype", 8760, 7560, 1215, 315);
  addLabel(endpointGroup, QStringLiteral("Codec"), 10080, 7560, 735, 255);
  addList(endpointGroup, "jitterbuff", 8760, 8160, 1215, 315);
  addLabel(endpointGroup, QStringLiteral("Jitter Buffer"), 10080, 8160, 735, 375);

  for (const SettingInfo& setting : allSettings()) {
    if (setting.decidesPair) {
      keepOpposite(settingControl<QCheckBox>(*this, setting.name),
                   settingControl<QCheckBox>(*this, setting.partner));
    }
  }
}

void MainWindow::buildResults() {
  QGroupBox* voiceGroup =
      addGroup(this, "Frame8", QStringLiteral("Voice Quality Statistics"), 11400, 1800, 2175, 2655);
  QGroupBox* packetGroup =
      addGroup(this, "Frame1", QStringLiteral("Packet Statistics"), 11400, 4680, 2175, 4815);

  // Created in the window's own order, which is also the Tab order.
  std::array<const ClassicResultPlace*, kResultFieldCount> inWindowOrder{};
  for (const ClassicResultPlace& place : kClassicResultPlaces) {
    inWindowOrder[static_cast<std::size_t>(place.windowOrder)] = &place;
  }
  for (const ClassicResultPlace* place : inWindowOrder) {
    const FigureInfo& info = fieldFigure(place->field);
    QGroupBox* group = place->group == ResultGroup::kVoiceQuality ? voiceGroup : packetGroup;
    const TwipsRect& label = place->labelPlace;
    addLabel(group, QString::fromLatin1(info.label.data(), static_cast<int>(info.label.size())),
             label.left, label.top, label.width, label.height);
    const TwipsRect& box = place->boxPlace;
    QLineEdit* resultBox =
        addTextBox(group, std::string(info.key).c_str(), box.left, box.top, box.width, box.height);
    resultBox->setText(QStringLiteral("0"));
    // Figures are read, selected and copied, never typed; Tab passes them by.
    resultBox->setReadOnly(true);
    resultBox->setFocusPolicy(Qt::ClickFocus);
    resultBox->setToolTip(resultToolTip(info));
    resultBoxes_[static_cast<std::size_t>(place->field)] = resultBox;
  }
}

void MainWindow::buildOthers() {
  auto* zoom = addLabel(this, QStringLiteral("Zoom"), 3360, 5400, 735, 255);
  zoom->setObjectName(QStringLiteral("Zoom"));
  zoom->setFont(windowFont(9.75));

  // The value shows only as the thumb's position.
  auto* hscale = placed(new QScrollBar(Qt::Horizontal, this), 4080, 5400, 1695, 255);
  hscale->setObjectName(QStringLiteral("hscale"));
  hscale->setRange(2, 200);
  hscale->setSingleStep(1);
  hscale->setPageStep(1);

  addSwatch(this, "Shape3", QColor(0, 255, 0), 8880, 5280, 255, 135);
  addLabel(this, QStringLiteral("Discarded"), 9240, 5280, 855, 255);
  addSwatch(this, "Shape2", QColor(255, 0, 0), 8880, 5640, 255, 135);
  addLabel(this, QStringLiteral("Lost"), 9240, 5640, 855, 255);

  const QFont buttonFont = windowFont(12, true);
  command1_ = placed(new QPushButton(QStringLiteral("Run"), this), 8640, 6120, 2415, 735);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setFont(buttonFont);
  command2_ = placed(new QPushButton(QStringLiteral("Exit"), this), 8640, 8880, 2415, 615);
  command2_->setObjectName(QStringLiteral("Command2"));
  command2_->setFont(buttonFont);
  command1_->setToolTip(QStringLiteral("Simulates one call with these settings"));
  command2_->setToolTip(QStringLiteral("Ends the program"));
  connect(command1_, &QPushButton::clicked, this, &MainWindow::run);
  // Exit ends the program at once; closing the last window quits the loop.
  connect(command2_, &QPushButton::clicked, this, [this] {
    close();
    QCoreApplication::quit();
  });

  auto* picture = placed(new QLabel(this), 11400, 240, 1980, 1020);
  picture->setObjectName(QStringLiteral("Picture1"));
  picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picture->setLineWidth(kCanvasBorderPixels);
  QPalette palette = picture->palette();
  palette.setColor(QPalette::Window, Qt::white);
  picture->setPalette(palette);
  picture->setAutoFillBackground(true);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(logoImage(devicePixelRatioF()));

  auto* notice = addLabel(this, kNotice, 720, 9720, 12855, 375);
  notice->setObjectName(QStringLiteral("notice"));
}

void MainWindow::buildDelayBudget() {
  // In the free strip between the picture and the voice quality group, so
  // no control of the layout moves.
  delayBudgetButton_ =
      placed(new QPushButton(QStringLiteral("Delay budget\u2026"), this), 11400, 1335, 2175, 375);
  delayBudgetButton_->setObjectName(QStringLiteral("delayBudgetButton"));
  delayBudget_ = new DelayBudgetPanel(this);
  connect(delayBudgetButton_, &QPushButton::clicked, this, &MainWindow::showDelayBudget);
}

void MainWindow::showDelayBudget() {
  delayBudget_->show();
  delayBudget_->raise();
  delayBudget_->activateWindow();
}

Scenario MainWindow::scenario() const {
  Scenario scenario;
  for (const SettingInfo& setting : allSettings()) {
    std::visit(
        [&](auto member) {
          auto& value = scenario.*member;
          using Member = std::remove_reference_t<decltype(value)>;
          if constexpr (std::is_same_v<Member, ListSetting>) {
            value = settingControl<ListBox>(*this, setting.name)->setting();
          } else if constexpr (std::is_same_v<Member, std::string>) {
            value = settingControl<QLineEdit>(*this, setting.name)->text().toStdString();
          } else if constexpr (std::is_same_v<Member, bool>) {
            value = settingControl<QCheckBox>(*this, setting.name)->isChecked();
          } else {
            value = settingControl<QScrollBar>(*this, setting.name)->value();
          }
        },
        setting.member);
  }
  return scenario;
}

void MainWindow::setScenario(const Scenario& scenario) {
  for (const SettingInfo& setting : allSettings()) {
    std::visit(
        [&](auto member) {
          const auto& value = scenario.*member;
          using Member = std::remove_cvref_t<decltype(value)>;
          if constexpr (std::is_same_v<Member, ListSetting>) {
            settingControl<ListBox>(*this, setting.name)->setSetting(value);
          } else if constexpr (std::is_same_v<Member, std::string>) {
            settingControl<QLineEdit>(*this, setting.name)->setText(QString::fromStdString(value));
          } else if constexpr (std::is_same_v<Member, bool>) {
            settingControl<QCheckBox>(*this, setting.name)->setChecked(value);
          } else {
            settingControl<QScrollBar>(*this, setting.name)->setValue(value);
          }
        },
        setting.member);
  }
}

void MainWindow::prepareForRun() {
  // Moving the focus to Run finishes an edit in progress, as a click does.
  command1_->setFocus(Qt::OtherFocusReason);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainWindow::run() {
  prepareForRun();
  const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

  if (faulted_ != nullptr) {
    faulted_->setProperty("runFault", false);
    faulted_->setStyleSheet({});
    faulted_ = nullptr;
  }
  marks_->refresh();
  const Scenario settings = scenario();
  const char separator = decimalSeparatorOf();
  const std::int64_t number = ++runNumber_;
  auto record = std::make_unique<RunRecord>(number, settings, random_, separator);
  QElapsedTimer timer;
  timer.start();
  PacketLogFile log(logPath().toStdString(), separator);
  ResultLineEdits fields(resultBoxes_);
  DelayBudgetRecorder delayRecorder;
  RunOutputs outputs{
      log,       graph_->canvas(), callquality_->canvas(), record->fieldsTarget(fields),
      separator, record.get(),     &delayRecorder};
  QString failure;
  QString faultName;
  try {
    const RunSummary summary = runSimulation(settings, kClassicCallLength, random_, outputs);
    fields.show();
    delayBudget_->showRun(summary.delay, summary.results.rating, separator);
    record->finish(summary, timer.elapsed());
    lastGood_ = std::move(record);
  } catch (const RunError& error) {
    failure = QString::fromStdString(error.what());
    faultName = QString::fromStdString(error.controlName());
  } catch (const std::exception& error) {
    // A RunError names the setting and its text; anything else is shown as
    // it comes, and the window carries on either way.
    failure = QString::fromStdString(error.what());
  }
  lastFailure_ = failure;
  markStale(!failure.isEmpty() && lastGood_ != nullptr);
  // Whatever the run drew stays on the canvases, also after an error.
  graph_->repaint();
  callquality_->repaint();
  emit runEnded();
  if (!failure.isEmpty()) showRunError(failure, faultName);
}

void MainWindow::setLogFolder(const QString& folder) {
  logFolder_ = folder;
}

QString MainWindow::logPath() const {
  const QString name = QStringLiteral("logfile.dat");
  return logFolder_.isEmpty() ? name : QDir(logFolder_).filePath(name);
}

void MainWindow::markStale(bool stale) {
  for (QLineEdit* box : resultBoxes_) {
    box->setProperty("stale", stale);
    box->setStyleSheet(stale ? QStringLiteral("QLineEdit { color: #909090; }") : QString());
  }
  const QString note =
      stale ? QStringLiteral("stale: from run %1").arg(lastGood_->number()) : QString();
  graph_->setStaleNote(note);
  callquality_->setStaleNote(note);
}

void MainWindow::showRunError(const QString& message, const QString& controlName) {
  // Window-modal and not exec()'d: the window's loop goes on, and the box
  // goes away when it is closed.
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("runError"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  QWidget* control = controlName.isEmpty() ? nullptr : findChild<QWidget*>(controlName);
  if (control != nullptr) {
    // The control at fault is marked until the next run, and has the focus
    // once the message is read.
    faulted_ = control;
    control->setProperty("runFault", true);
    control->setStyleSheet(faultStyle(*control));
    connect(box, &QMessageBox::finished, control,
            [control] { control->setFocus(Qt::OtherFocusReason); });
  }
  box->open();
}

}  // namespace linkwright
