#include "window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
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

#include "output/canvas_geometry.h"
#include "output/packet_log_file.h"
#include "output/result_field_table.h"
#include "raster/window_fonts.h"
#include "run/run_simulation.h"
#include "window/canvas_view.h"
#include "window/decimal_separator.h"
#include "window/delay_budget_panel.h"
#include "window/list_box.h"
#include "window/logo_image.h"
#include "window/result_line_edits.h"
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

QLineEdit* addTextBox(QWidget* parent, const char* name, const QString& text, int left, int top,
                      int width, int height) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return placed(box, left, top, width, height);
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, const QString& caption, bool checked,
                       int left, int top, int width, int height) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return placed(box, left, top, width, height);
}

ListBox* addList(QWidget* parent, const char* name, Catalogue catalogue, int left, int top,
                 int width, int height) {
  auto* list = new ListBox(catalogue, parent);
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

std::string textOf(const QLineEdit* box) {
  return box->text().toStdString();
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
  load();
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
  auto* delayTitle =
      addLabel(this, QStringLiteral("Packet Delay (milliseconds)"), 4440, 2520, 3015, 255);
  delayTitle->setObjectName(QStringLiteral("graphTitle"));
  delayTitle->setFont(titleFont);
  graph_ = placed(new CanvasView(kPlotControlWidthTwips, kDelayControlHeightTwips, this), 720, 2760,
                  kPlotControlWidthTwips, kDelayControlHeightTwips);
  graph_->setObjectName(QStringLiteral("graph"));
}

void MainWindow::buildSettings() {
  const QString occupancy = QStringLiteral("Occupancy");
  const QString interval = QStringLiteral("Interval (S)");
  const QString mtu500 = QStringLiteral("MTU Size 500");
  const QString mtu1500 = QStringLiteral("MTU Size 1500");

  QGroupBox* localLanGroup =
      addGroup(this, "Frame3", QStringLiteral("Local LAN"), 720, 5280, 2415, 1815);
  localLan_ = addList(localLanGroup, "LocalLan", kLanTypes, 840, 5640, 2175, 315);
  localLanOccup_ =
      addTextBox(localLanGroup, "LocalLanOccup", QStringLiteral("0"), 840, 6120, 615, 285);
  addLabel(localLanGroup, occupancy, 1560, 6120, 975, 255);
  localDuplex_ = addCheckBox(localLanGroup, "LocalDuplex", {}, false, 840, 6600, 255, 255);
  addLabel(localLanGroup, QStringLiteral("Duplex mismatch"), 1560, 6600, 1455, 375);

  QGroupBox* localAccessGroup =
      addGroup(this, "Frame4", QStringLiteral("Local Access"), 720, 7200, 2415, 2295);
  localLink_ = addList(localAccessGroup, "LocalLink", kAccessLinkTypes, 840, 7560, 2175, 315);
  localAccOccup_ =
      addTextBox(localAccessGroup, "LocalAccOccup", QStringLiteral("0"), 840, 8040, 615, 285);
  addLabel(localAccessGroup, occupancy, 1560, 8040, 975, 255);
  localQoSControl_ = addCheckBox(localAccessGroup, "LocalQoSControl", QStringLiteral("QoS Enabled"),
                                 false, 840, 8400, 1455, 375);
  check1_ = addCheckBox(localAccessGroup, "Check1", mtu500, false, 840, 8760, 1335, 255);
  check2_ = addCheckBox(localAccessGroup, "Check2", mtu1500, true, 840, 9000, 1575, 375);

  QGroupBox* coreGroup =
      addGroup(this, "Frame5", QStringLiteral("Core IP Network"), 3360, 5880, 2415, 3615);
  routeflap_ = addList(coreGroup, "routeflap", kRouteFlapSizes, 3480, 6240, 1095, 315);
  addLabel(coreGroup, QStringLiteral("Route flap"), 4680, 6240, 975, 375);
  routeflapinterval_ =
      addTextBox(coreGroup, "routeflapinterval", QStringLiteral("30"), 3480, 6600, 855, 285);
  addLabel(coreGroup, interval, 4680, 6600, 855, 375);
  linkfail_ = addList(coreGroup, "linkfail", kLinkFailureDurations, 3480, 7200, 1095, 315);
  addLabel(coreGroup, QStringLiteral("Link failures"), 4680, 7200, 855, 375);
  linkfailinterval_ =
      addTextBox(coreGroup, "linkfailinterval", QStringLiteral("30"), 3480, 7560, 855, 285);
  addLabel(coreGroup, interval, 4680, 7560, 855, 375);
  baseDelay_ = addTextBox(coreGroup, "Base_Delay", QStringLiteral("50"), 3480, 8280, 735, 285);
  addLabel(coreGroup, QStringLiteral("Delay (mS)"), 4320, 8280, 855, 495);
  jitter_ = addTextBox(coreGroup, "Jitter", QStringLiteral("5"), 3480, 8640, 735, 285);
  addLabel(coreGroup, QStringLiteral("Jitter (mS)"), 4320, 8640, 735, 375);
  coreLossRate_ = addTextBox(coreGroup, "CoreLossRate", QStringLiteral("0"), 3480, 9000, 735, 285);
  addLabel(coreGroup, QStringLiteral("Loss %"), 4320, 9000, 735, 375);

  QGroupBox* remoteLanGroup =
      addGroup(this, "Frame7", QStringLiteral("Remote LAN"), 6000, 5280, 2415, 1815);
  remoteLan_ = addList(remoteLanGroup, "RemoteLAN", kLanTypes, 6120, 5640, 2175, 315);
  remoteLanOccup_ =
      addTextBox(remoteLanGroup, "RemoteLanOccup", QStringLiteral("0"), 6120, 6120, 615, 285);
  addLabel(remoteLanGroup, occupancy, 6840, 6120, 1095, 255);
  remoteDuplex_ = addCheckBox(remoteLanGroup, "RemoteDuplex", {}, false, 6120, 6600, 255, 255);
  addLabel(remoteLanGroup, QStringLiteral("Duplex mismatch"), 6840, 6600, 1335, 375);

  QGroupBox* remoteAccessGroup =
      addGroup(this, "Frame6", QStringLiteral("Remote Access"), 6000, 7200, 2415, 2295);
  remoteLink_ = addList(remoteAccessGroup, "RemoteLink", kAccessLinkTypes, 6120, 7560, 2175, 315);
  remoteAccOccup_ =
      addTextBox(remoteAccessGroup, "RemoteAccOccup", QStringLiteral("0"), 6120, 8040, 615, 285);
  addLabel(remoteAccessGroup, occupancy, 6840, 8040, 1095, 255);
  remoteQoSControl_ = addCheckBox(remoteAccessGroup, "RemoteQoSControl",
                                  QStringLiteral("QoS Enabled"), false, 6120, 8280, 1575, 495);
  check3_ = addCheckBox(remoteAccessGroup, "Check3", mtu500, false, 6120, 8760, 1935, 255);
  check4_ = addCheckBox(remoteAccessGroup, "Check4", mtu1500, true, 6120, 9120, 1935, 255);

  QGroupBox* endpointGroup =
      addGroup(this, "Frame2", QStringLiteral("Endpoint Configuration"), 8640, 7080, 2415, 1695);
  codectype_ = addList(endpointGroup, "codectype", kCodecs, 8760, 7560, 1215, 315);
  addLabel(endpointGroup, QStringLiteral("Codec"), 10080, 7560, 735, 255);
  jitterbuff_ = addList(endpointGroup, "jitterbuff", kJitterBufferSizes, 8760, 8160, 1215, 315);
  addLabel(endpointGroup, QStringLiteral("Jitter Buffer"), 10080, 8160, 735, 375);

  keepOpposite(check1_, check2_);
  keepOpposite(check3_, check4_);
}

void MainWindow::buildResults() {
  QGroupBox* voiceGroup =
      addGroup(this, "Frame8", QStringLiteral("Voice Quality Statistics"), 11400, 1800, 2175, 2655);
  QGroupBox* packetGroup =
      addGroup(this, "Frame1", QStringLiteral("Packet Statistics"), 11400, 4680, 2175, 4815);

  // Created in the window's own order, which is also the Tab order.
  std::array<const ResultFieldInfo*, kResultFieldCount> inWindowOrder{};
  for (const ResultFieldInfo& info : kResultFieldTable) {
    inWindowOrder[static_cast<std::size_t>(info.windowOrder)] = &info;
  }
  for (const ResultFieldInfo* info : inWindowOrder) {
    QGroupBox* group = info->group == ResultGroup::kVoiceQuality ? voiceGroup : packetGroup;
    const TwipsRect& label = info->labelPlace;
    addLabel(group, QString::fromLatin1(info->label.data(), static_cast<int>(info->label.size())),
             label.left, label.top, label.width, label.height);
    const TwipsRect& box = info->boxPlace;
    resultBoxes_[static_cast<std::size_t>(info->field)] =
        addTextBox(group, std::string(info->name).c_str(), QStringLiteral("0"), box.left, box.top,
                   box.width, box.height);
  }
}

void MainWindow::buildOthers() {
  auto* zoom = addLabel(this, QStringLiteral("Zoom"), 3360, 5400, 735, 255);
  zoom->setObjectName(QStringLiteral("Zoom"));
  zoom->setFont(windowFont(9.75));

  // The value shows only as the thumb's position.
  hscale_ = placed(new QScrollBar(Qt::Horizontal, this), 4080, 5400, 1695, 255);
  hscale_->setObjectName(QStringLiteral("hscale"));
  hscale_->setRange(2, 200);
  hscale_->setSingleStep(1);
  hscale_->setPageStep(1);
  hscale_->setValue(50);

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
  connect(delayBudgetButton_, &QPushButton::clicked, this, [this] {
    delayBudget_->show();
    delayBudget_->raise();
    delayBudget_->activateWindow();
  });
}

void MainWindow::load() {
  localLan_->select(0);
  remoteLan_->select(0);
  localLink_->select(0);
  remoteLink_->select(0);
  codectype_->select(1);
  jitterbuff_->select(2);
  routeflap_->select(0);
  linkfail_->select(0);
}

Scenario MainWindow::scenario() const {
  Scenario s;
  s.localLanType = localLan_->setting();
  s.localLanOccupancyPct = textOf(localLanOccup_);
  s.localLanDuplexMismatch = localDuplex_->isChecked();
  s.localAccessLinkType = localLink_->setting();
  s.localAccessOccupancyPct = textOf(localAccOccup_);
  s.localAccessQos = localQoSControl_->isChecked();
  s.localMtu500 = check1_->isChecked();
  s.localMtu1500 = check2_->isChecked();
  s.coreDelayMs = textOf(baseDelay_);
  s.coreJitterMs = textOf(jitter_);
  s.coreLossPct = textOf(coreLossRate_);
  s.routeFlapStep = routeflap_->setting();
  s.routeFlapIntervalS = textOf(routeflapinterval_);
  s.linkFailureDuration = linkfail_->setting();
  s.linkFailureIntervalS = textOf(linkfailinterval_);
  s.remoteAccessLinkType = remoteLink_->setting();
  s.remoteAccessOccupancyPct = textOf(remoteAccOccup_);
  s.remoteAccessQos = remoteQoSControl_->isChecked();
  s.remoteMtu500 = check3_->isChecked();
  s.remoteMtu1500 = check4_->isChecked();
  s.remoteLanType = remoteLan_->setting();
  s.remoteLanOccupancyPct = textOf(remoteLanOccup_);
  s.remoteLanDuplexMismatch = remoteDuplex_->isChecked();
  s.codec = codectype_->setting();
  s.jitterBuffer = jitterbuff_->setting();
  s.zoom = hscale_->value();
  return s;
}

void MainWindow::prepareForRun() {
  // Moving the focus to Run finishes an edit in progress, as a click does.
  command1_->setFocus(Qt::OtherFocusReason);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainWindow::run() {
  prepareForRun();
  const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

  const Scenario settings = scenario();
  const char separator = decimalSeparatorOf();
  PacketLogFile log("logfile.dat", separator);
  ResultLineEdits fields(resultBoxes_);
  DelayBudgetRecorder delayRecorder;
  RunOutputs outputs{log,       graph_->canvas(), callquality_->canvas(), fields,
                     separator, nullptr,          &delayRecorder};
  QString failure;
  try {
    const RunSummary summary = runSimulation(settings, random_, outputs);
    fields.show();
    delayBudget_->showRun(summary.delay, summary.results.rating, separator);
  } catch (const std::exception& error) {
    // A RunError names the setting and its text; anything else is shown as
    // it comes, and the window carries on either way.
    failure = QString::fromStdString(error.what());
  }
  // Whatever the run drew stays on the canvases, also after an error.
  graph_->repaint();
  callquality_->repaint();
  if (!failure.isEmpty()) showRunError(failure);
}

void MainWindow::showRunError(const QString& message) {
  // Window-modal and not exec()'d: the window's loop goes on, and the box
  // goes away when it is closed.
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("runError"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace linkwright
