#include "window/classic_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/run_error.h"
#include "output/canvas_geometry.h"
#include "raster/window_fonts.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"
#include "window/canvas_view.h"
#include "window/classic_layout.h"
#include "window/decimal_separator.h"
#include "window/delay_budget_panel.h"
#include "window/list_box.h"
#include "window/logo_image.h"
#include "window/result_line_edits.h"
#include "window/run_record.h"
#include "window/setting_marks.h"
#include "window/settings_form.h"
#include "window/twips.h"
#include "window/wheel_guard.h"
#include "window/window_session.h"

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
  // Every setting has a control: a classic one, or one in "More settings".
  return window.findChild<Control*>(objectName);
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

ClassicForm::ClassicForm(WindowSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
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
  buildMoreSettings();
  for (const SettingInfo& setting : allSettings()) {
    if (setting.decidesPair) {
      keepOpposite(settingControl<QCheckBox>(*this, setting.name),
                   settingControl<QCheckBox>(*this, setting.partner));
    }
  }
  buildDelayBudget();
  setScenario(Scenario{});
  marks_ = new SettingMarks(*this, [this] { return scenario(); });
  watchSettings();
  WheelGuard::guardControlsOf(*this);
}

void ClassicForm::watchSettings() {
  const auto changed = [this] {
    updateStale();
    // A box's warning may read other settings: the calls read the links.
    marks_->refresh();
    emit settingsChanged();
  };
  for (const SettingInfo& setting : allSettings()) {
    std::visit(
        [&](auto member) {
          using Member = std::remove_cvref_t<decltype(Scenario{}.*member)>;
          if constexpr (std::is_same_v<Member, ListSetting>) {
            connect(settingControl<ListBox>(*this, setting.name), &QComboBox::currentTextChanged,
                    this, changed);
          } else if constexpr (std::is_same_v<Member, std::string>) {
            connect(settingControl<QLineEdit>(*this, setting.name), &QLineEdit::textChanged, this,
                    changed);
          } else if constexpr (std::is_same_v<Member, bool>) {
            connect(settingControl<QCheckBox>(*this, setting.name), &QCheckBox::toggled, this,
                    changed);
          } else {
            connect(settingControl<QScrollBar>(*this, setting.name), &QScrollBar::valueChanged,
                    this, changed);
          }
        },
        setting.member);
  }
}

void ClassicForm::updateStale() {
  const RunRecord* shown = session_.lastGoodRun();
  if (shown == nullptr) return;
  const bool stale = !session_.lastFailure().isEmpty() ||
                     (shownSettings_.has_value() && scenario() != *shownSettings_);
  if (stale != stale_) markStale(stale);
}

ClassicForm::~ClassicForm() = default;

void ClassicForm::buildPlots() {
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

void ClassicForm::buildSettings() {
  const auto text = [](std::string_view view) { return fromView(view); };
  QWidget* group = this;
  for (const ClassicItem& item : kClassicSettingItems) {
    const TwipsRect& r = item.place;
    switch (item.kind) {
      case ClassicItem::Kind::kGroup:
        group = addGroup(this, std::string(item.name).c_str(), text(item.text), r.left, r.top,
                         r.width, r.height);
        break;
      case ClassicItem::Kind::kLabel:
        addLabel(group, text(item.text), r.left, r.top, r.width, r.height);
        break;
      case ClassicItem::Kind::kSetting: {
        const std::string name(item.name);
        switch (findSetting(item.name)->kind) {
          case SettingKind::kList:
            addList(group, name.c_str(), r.left, r.top, r.width, r.height);
            break;
          case SettingKind::kText:
            addTextBox(group, name.c_str(), r.left, r.top, r.width, r.height);
            break;
          case SettingKind::kCheck:
            addCheckBox(group, name.c_str(), text(item.text), r.left, r.top, r.width, r.height);
            break;
          case SettingKind::kZoom:
            break;  // the zoom has its own place under the plots
        }
        break;
      }
    }
  }
}

void ClassicForm::buildMoreSettings() {
  // A setting the classic form has no place for gets a row, generated from
  // the registry, in a window of its own, so the classic form keeps its
  // size; its button takes the free end of the notice's line, under the
  // packet statistics, where the notice's text never reaches.
  std::vector<SettingInfo> extra;
  for (const SettingInfo& setting : allSettings()) {
    if (!hasClassicPlace(setting.name)) extra.push_back(setting);
  }
  if (extra.empty()) return;
  moreSettings_ = new QWidget(this, Qt::Tool);
  moreSettings_->setObjectName(QStringLiteral("moreSettings"));
  moreSettings_->setWindowTitle(QStringLiteral("More settings"));
  addSettingRows(extra, moreSettings_);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), moreSettings_);
  connect(escape, &QShortcut::activated, moreSettings_, &QWidget::close);
  auto* button =
      placed(new QPushButton(QStringLiteral("More settings\u2026"), this), 11400, 9720, 2175, 375);
  button->setObjectName(QStringLiteral("moreSettingsButton"));
  connect(button, &QPushButton::clicked, this, [this] {
    moreSettings_->show();
    moreSettings_->raise();
    moreSettings_->activateWindow();
  });
}

void ClassicForm::buildResults() {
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

void ClassicForm::buildOthers() {
  auto* zoom = addLabel(this, QStringLiteral("Zoom"), 3360, 5400, 735, 255);
  zoom->setObjectName(QStringLiteral("Zoom"));
  zoom->setFont(windowFont(9.75));

  // The value shows only as the thumb's position.
  auto* hscale = placed(new QScrollBar(Qt::Horizontal, this), 4080, 5400, 1695, 255);
  hscale->setObjectName(fromView(kClassicZoomName));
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
  connect(command1_, &QPushButton::clicked, this, &ClassicForm::run);
  // Exit closes the window the form is in, which asks about unsaved changes.
  connect(command2_, &QPushButton::clicked, this, [this] { window()->close(); });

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

void ClassicForm::buildDelayBudget() {
  // In the free strip between the picture and the voice quality group, so
  // no control of the layout moves.
  delayBudgetButton_ =
      placed(new QPushButton(QStringLiteral("Delay budget\u2026"), this), 11400, 1335, 2175, 375);
  delayBudgetButton_->setObjectName(QStringLiteral("delayBudgetButton"));
  delayBudget_ = new DelayBudgetPanel(this);
  connect(delayBudgetButton_, &QPushButton::clicked, this, &ClassicForm::showDelayBudget);
}

void ClassicForm::showDelayBudget() {
  delayBudget_->show();
  delayBudget_->raise();
  delayBudget_->activateWindow();
}

Scenario ClassicForm::scenario() const {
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

void ClassicForm::setScenario(const Scenario& scenario) {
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

void ClassicForm::run() {
  // A batch is drawing on the random sequence.
  if (session_.isBusy()) return;
  // The settings are read from the controls as they stand, an edit in
  // progress included, so the focus stays where the user left it.
  // Busy, not waiting: the window answers while the run is made.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

  if (faulted_ != nullptr) {
    faulted_->setProperty("runFault", false);
    faulted_->setStyleSheet({});
    faulted_ = nullptr;
  }
  marks_->refresh();
  const Scenario settings = scenario();
  const char separator = decimalSeparatorOf();
  ResultLineEdits fields(resultBoxes_);
  graph_->holdPicture(true);
  callquality_->holdPicture(true);
  const WindowSession::RunOutcome outcome =
      session_.run(settings, {fields, graph_->canvas(), callquality_->canvas(), separator});
  graph_->holdPicture(false);
  callquality_->holdPicture(false);
  if (outcome.summary) {
    shownSettings_ = settings;
    fields.show();
    delayBudget_->showRun(*outcome.summary, separator);
    delayBudget_->showCapacity(settings, separator);
  }
  markStale(!outcome.failure.isEmpty() && session_.lastGoodRun() != nullptr);
  // Whatever the run drew stays on the canvases, also after an error.
  graph_->repaint();
  callquality_->repaint();
  emit runEnded();
  // The run stands without its log; the window offers another folder or no
  // log, and a form on its own says it as any other fault, so it is never lost.
  if (!outcome.logFailure.isEmpty()) {
    if (isSignalConnected(QMetaMethod::fromSignal(&ClassicForm::logFailed))) {
      emit logFailed(outcome.logFailure);
    } else if (outcome.failure.isEmpty()) {
      showRunError(outcome.logFailure, QString());
    }
  }
  if (!outcome.failure.isEmpty()) showRunError(outcome.failure, outcome.faultControl);
}

void ClassicForm::showRatedCapture(const FieldTexts& fields, const RunSummary& summary,
                                   char decimalSeparator, const QString& plotNote) {
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    resultBoxes_[i]->setText(QString::fromStdString(fields.texts()[i]));
  }
  markStale(false);
  // Changing a setting from here on greys the figures, as after a run.
  shownSettings_ = scenario();
  graph_->setStaleNote(plotNote);
  callquality_->setStaleNote(plotNote);
  delayBudget_->showRun(summary, decimalSeparator);
  delayBudget_->clearCapacity(QStringLiteral("A capture has no path to size."));
}

void ClassicForm::markStale(bool stale) {
  stale_ = stale;
  for (QLineEdit* box : resultBoxes_) {
    box->setProperty("stale", stale);
    box->setStyleSheet(stale ? QStringLiteral("QLineEdit { color: #909090; }") : QString());
  }
  const QString note =
      stale ? QStringLiteral("stale: from run %1").arg(session_.lastGoodRun()->number())
            : QString();
  graph_->setStaleNote(note);
  callquality_->setStaleNote(note);
}

void ClassicForm::showRunError(const QString& message, const QString& controlName) {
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
    connect(box, &QMessageBox::finished, control, [this, control] {
      // A setting of the "More settings" window brings that window up first.
      if (moreSettings_ != nullptr && moreSettings_->isAncestorOf(control)) {
        moreSettings_->show();
        moreSettings_->raise();
      }
      control->setFocus(Qt::OtherFocusReason);
    });
  }
  box->open();
}

}  // namespace linkwright
