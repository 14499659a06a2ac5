/*
 * Sweeps one or two settings over a grid around the window's current scenario. runStudy works on a
 * worker thread while the panel shows its rows in a sortable table and a chart of the chosen
 * figure. The worker posts each row, and then its end, to the panel as queued calls. takeRow only
 * stores a row; a timer's refresh moves new rows into the table and redraws the chart at most
 * every half second, and finish joins the worker, refreshes one last time, enables sorting and
 * reports the outcome. The worker touches the panel's state only through cancelFlag_ and those
 * posted calls, and axes_, scenario_, runsPerPoint_ and studySeed_ are copies taken at the start
 * for the cells, the chart and the exports.
 */
#include "window/study_panel.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "chart/study_chart.h"
#include "output/canvas_geometry.h"
#include "report/seed_text.h"
#include "report/study_description.h"
#include "report/study_row_format.h"
#include "run/figure_catalogue.h"
#include "scenario/setting_registry.h"
#include "scenario/settings_layer.h"
#include "study/call_limit.h"
#include "study/study_input_error.h"
#include "study/study_runner.h"
#include "window/sortable_table_item.h"
#include "window/wheel_guard.h"

namespace linkwright {

namespace {

// This is the size of exported charts. The export's text size is also derived from the height.
constexpr int kChartWidthPixels = 1200;
constexpr int kChartHeightPixels = 800;
// Rows reach the table and the chart at most this often: rebuilding the
// chart for every row would cost more than the study.
constexpr int kRefreshIntervalMs = 500;
// Header fitting measures this many rows (setResizeContentsPrecision) instead of every row.
constexpr int kRowsMeasured = 20;
// The chart's least height, with its ticks, legend and caption; the table's
// least rows.
constexpr int kChartLeastHeightPixels = 260;
constexpr int kTableLeastRows = 4;

// The figure a study column shows ("MOSCQvalue_mean" -> MOSCQvalue), for its
// decimals; none for the swept settings and counts.
const FigureInfo* columnFigure(const QString& column) {
  // Example: "MOSCQvalue_mean" cuts at 10, leaving "MOSCQvalue". With no underscore (-1), or with
  // one in front (0), the column has no figure.
  const qsizetype cut = column.lastIndexOf(QLatin1Char('_'));
  if (cut <= 0) return nullptr;
  return findFigure(column.left(cut).toStdString());
}

// The first swept setting's column, after the point's number.
constexpr int kAxisColumnsStart = 1;

// "about 12 s", "about 3 min".
QString timeLeftText(double seconds) {
  // Below 90 s the time is shown as rounded seconds: 12.4 gives "about 12 s left". From 90 s on it
  // is shown in minutes: 170 s is 2.83 min, and 2.83 + 0.5 truncates to "about 3 min left".
  if (seconds < 90) return QStringLiteral("about %1 s left").arg(static_cast<int>(seconds + 0.5));
  return QStringLiteral("about %1 min left").arg(static_cast<int>(seconds / 60 + 0.5));
}

// "1 point", "3 points".
QString counted(std::size_t count, const char* noun) {
  // Any count but one gets the "s", zero included: "0 points".
  return QStringLiteral("%1 %2%3")
      .arg(count)
      .arg(QString::fromLatin1(noun))
      .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString qText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::uint32_t> parseSeed(const QString& text, bool* ok) {
  const QString trimmed = text.trimmed();
  // A blank seed is valid and means no seed, so ok is set along with an empty result.
  if (trimmed.isEmpty()) {
    *ok = true;
    return std::nullopt;
  }
  const auto seed = parseSeedText(trimmed.toStdString());
  *ok = seed.has_value();
  return seed;
}

}  // namespace

StudyPanel::StudyPanel(std::function<Scenario()> currentScenario, QWidget* parent)
    : QWidget(parent), currentScenario_(std::move(currentScenario)) {
  setObjectName(QStringLiteral("study"));
  setWindowTitle(tr("Study"));

  firstSetting_ = new QComboBox(this);
  firstSetting_->setObjectName(QStringLiteral("studyFirstSetting"));
  firstValues_ = new QLineEdit(this);
  firstValues_->setObjectName(QStringLiteral("studyFirstValues"));
  secondSetting_ = new QComboBox(this);
  secondSetting_->setObjectName(QStringLiteral("studySecondSetting"));
  secondValues_ = new QLineEdit(this);
  secondValues_->setObjectName(QStringLiteral("studySecondValues"));
  // Only the second choice starts with "(none)", whose data is an empty name. startStudy skips an
  // empty name, so a study may sweep a single setting.
  fillSettingChoices(firstSetting_, false);
  fillSettingChoices(secondSetting_, true);
  const QString valuesHelp =
      tr("Values: a comma list, * for every entry of a list, or FROM:TO:STEP for a number");
  firstValues_->setToolTip(valuesHelp);
  secondValues_->setToolTip(valuesHelp);
  connect(firstSetting_, &QComboBox::currentIndexChanged, this,
          [this] { suggestValues(firstSetting_, firstValues_); });
  connect(secondSetting_, &QComboBox::currentIndexChanged, this,
          [this] { suggestValues(secondSetting_, secondValues_); });
  firstSetting_->setCurrentIndex(firstSetting_->findData(QStringLiteral("CoreLossRate")));
  // The second choice stays on "(none)" and so emits no index change; this call clears and
  // disables its values box from the start.
  suggestValues(secondSetting_, secondValues_);

  runs_ = new QSpinBox(this);
  runs_->setObjectName(QStringLiteral("studyRuns"));
  // Runs per point range from 1 to 10000, starting at 10.
  runs_->setRange(1, 10000);
  runs_->setValue(10);
  runs_->setToolTip(tr("Runs per point; every point starts the random sequence afresh"));
  seed_ = new QLineEdit(this);
  seed_->setObjectName(QStringLiteral("studySeed"));
  seed_->setPlaceholderText(tr("the generator's default state"));
  seed_->setToolTip(tr("Each point starts as std::mt19937(seed), 0 to 4294967295"));
  // Return in the seed box or in either values box starts a study; keyPressEvent covers Return
  // elsewhere in the panel.
  connect(seed_, &QLineEdit::returnPressed, this, [this] { startStudy(); });
  connect(firstValues_, &QLineEdit::returnPressed, this, [this] { startStudy(); });
  connect(secondValues_, &QLineEdit::returnPressed, this, [this] { startStudy(); });
  figure_ = new QComboBox(this);
  figure_->setObjectName(QStringLiteral("studyFigure"));
  for (const FigureInfo& figure : figureCatalogue()) figure_->addItem(qText(figure.key));
  figure_->setCurrentText(QStringLiteral("MOSCQvalue"));
  // A new figure only redraws the chart from the rows already held; nothing is run again.
  connect(figure_, &QComboBox::currentIndexChanged, this, [this] { redrawChart(); });

  auto* form = new QFormLayout;
  auto* first = new QHBoxLayout;
  first->addWidget(firstSetting_);
  first->addWidget(firstValues_, 1);
  auto* second = new QHBoxLayout;
  second->addWidget(secondSetting_);
  second->addWidget(secondValues_, 1);
  form->addRow(tr("Sweep"), first);
  form->addRow(tr("and"), second);
  form->addRow(tr("Runs per point"), runs_);
  form->addRow(tr("Seed"), seed_);
  form->addRow(tr("Figure"), figure_);

  run_ = new QPushButton(tr("Run study"), this);
  run_->setObjectName(QStringLiteral("runStudy"));
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelStudy"));
  cancel_->setEnabled(false);
  auto* exportPng = new QPushButton(tr("PNG…"), this);
  auto* exportSvg = new QPushButton(tr("SVG…"), this);
  auto* exportCsvButton = new QPushButton(tr("CSV…"), this);
  exportPng->setToolTip(tr("Export the chart as PNG"));
  exportSvg->setToolTip(tr("Export the chart as SVG"));
  exportCsvButton->setToolTip(tr("Export the table as CSV, as --format csv writes it"));
  connect(run_, &QPushButton::clicked, this, [this] { startStudy(); });
  connect(cancel_, &QPushButton::clicked, this, &StudyPanel::cancelStudy);
  connect(exportPng, &QPushButton::clicked, this,
          [this] { askAndExport(tr("PNG image (*.png)"), QStringLiteral(".png")); });
  connect(exportSvg, &QPushButton::clicked, this,
          [this] { askAndExport(tr("SVG drawing (*.svg)"), QStringLiteral(".svg")); });
  connect(exportCsvButton, &QPushButton::clicked, this,
          [this] { askAndExport(tr("CSV table (*.csv)"), QStringLiteral(".csv")); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(run_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  buttons->addWidget(new QLabel(tr("Export:"), this));
  buttons->addWidget(exportPng);
  buttons->addWidget(exportSvg);
  buttons->addWidget(exportCsvButton);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("studyProgress"));
  // A 0 to 1 range at 0 shows an empty bar, whereas an equal minimum and maximum would show Qt's
  // busy indicator.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("studyStatus"));
  status_->setWordWrap(true);

  chartView_ = new QChartView(this);
  chartView_->setObjectName(QStringLiteral("studyChart"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setMinimumSize(320, kChartLeastHeightPixels);
  table_ = new QTableWidget(this);
  table_->setObjectName(QStringLiteral("studyTable"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Columns are fitted to the first rows and again at the end, to the rows
  // on screen and a few more: a fit at each refresh, or over thousands of
  // rows, costs more than the study's runs.
  table_->horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
  table_->verticalHeader()->setResizeContentsPrecision(kRowsMeasured);
  // Copy gives the rows in full, as the CSV export writes them.
  copyFullText(*table_, [this] { return QString::fromUtf8(csvText()); });
  auto* copyButton = new QPushButton(tr("Copy"), this);
  copyButton->setObjectName(QStringLiteral("copyStudy"));
  copyButton->setToolTip(tr("Copies the table in full precision, as --format csv writes it"));
  connect(copyButton, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(QString::fromUtf8(csvText())); });
  buttons->addWidget(copyButton);
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setInterval(kRefreshIntervalMs);
  connect(refreshTimer_, &QTimer::timeout, this, &StudyPanel::refresh);
  // Room for four rows under the header, at the least.
  table_->setMinimumHeight(table_->horizontalHeader()->sizeHint().height() +
                           kTableLeastRows * table_->verticalHeader()->defaultSectionSize() +
                           2 * table_->frameWidth());
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("studySplit"));
  split->addWidget(chartView_);
  split->addWidget(table_);
  // The chart takes its share first: its ticks, legend and caption need the
  // room more than a table that scrolls.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setCollapsible(0, false);
  split->setCollapsible(1, false);
  // Starting sizes of 780 and 260 px follow the 3:1 stretch.
  split->setSizes({3 * kChartLeastHeightPixels, kChartLeastHeightPixels});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(progress_);
  layout->addWidget(status_);
  layout->addWidget(split, 1);
  WheelGuard::guardControlsOf(*this);
}

StudyPanel::~StudyPanel() {
  // Raising the flag before joining lets a running study stop early instead of running all its
  // points. The join is needed because the thread captures this.
  cancelFlag_ = true;
  if (worker_.joinable()) worker_.join();
}

void StudyPanel::waitForStudy() {
  // Joining first ensures every posted row and the final finish call have been posted before
  // sendPostedEvents delivers them.
  if (worker_.joinable()) worker_.join();
  // The worker's last rows and its end are still queued: take them now, so
  // the panel holds every row the study made and nothing arrives after.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void StudyPanel::keyPressEvent(QKeyEvent* event) {
  // Only a plain Return or Enter starts a study; keypad Enter counts as plain. Any other modifier
  // passes the key on to QWidget.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    startStudy();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void StudyPanel::fillSettingChoices(QComboBox* choice, bool optional) {
  if (optional) choice->addItem(tr("(none)"), QString());
  for (const SettingInfo& setting : allSettings()) {
    choice->addItem(
        qText(setting.label) + QStringLiteral(" (") + qText(setting.name) + QStringLiteral(")"),
        qText(setting.name));
  }
}

void StudyPanel::suggestValues(QComboBox* choice, QLineEdit* values) {
  // When no setting matches the choice's data, the values box is cleared and disabled, and
  // startStudy then skips that choice.
  const SettingInfo* setting = findSetting(choice->currentData().toString().toStdString());
  values->setEnabled(setting != nullptr);
  if (setting == nullptr) {
    values->clear();
    return;
  }
  switch (setting->kind) {
    case SettingKind::kList:
    case SettingKind::kCheck:
      // "*" sweeps every entry, as the values tooltip describes.
      values->setText(QStringLiteral("*"));
      break;
    case SettingKind::kZoom:
      values->setText(QStringLiteral("10:50:10"));
      break;
    case SettingKind::kText:
      if (setting->wholeNumber) {
        values->setText(QStringLiteral("1:16"));  // a count's range needs no step
        break;
      }
      // Percent settings get 0 to 10 in steps of 1, which is 11 points; other numbers get 0 to 100
      // in steps of 20, which is 6 points.
      values->setText(setting->unit == "%" ? QStringLiteral("0:10:1") : QStringLiteral("0:100:20"));
      break;
  }
}

bool StudyPanel::startStudy() {
  if (isRunning()) return false;
  // A finished worker that has not been joined yet is joined before worker_ is assigned again,
  // since assigning to a joinable std::thread calls std::terminate.
  if (worker_.joinable()) worker_.join();
  StudyRequest request;
  try {
    std::vector<StudyAxis> axes;
    for (const auto& [choice, values] :
         {std::pair{firstSetting_, firstValues_}, std::pair{secondSetting_, secondValues_}}) {
      const QString name = choice->currentData().toString();
      if (name.isEmpty()) continue;
      axes.push_back(
          parseStudyAxis("Sweep", (name + QLatin1Char('=') + values->text()).toStdString()));
    }
    // This call is here for the StudyInputError it may throw, so a rejected grid is reported
    // before any of the panel's state is reset.
    gridPointCount(axes, "Sweep");
    request.axes = std::move(axes);
  } catch (const StudyInputError& error) {
    status_->setText(QString::fromStdString(error.what()));
    return false;
  }
  bool seedOk = false;
  // The seed is checked after the axes, so an axis error is the one reported first.
  request.seed = parseSeed(seed_->text(), &seedOk);
  if (!seedOk) {
    status_->setText(
        tr("Seed takes a whole number from 0 to 4294967295, not \"%1\"").arg(seed_->text()));
    return false;
  }
  // The base scenario is read once, at the start; later edits in the window do not reach this
  // study.
  request.base = currentScenario_();
  request.runs = runs_->value();
  request.plotWidthTwips = kDelayCanvasWidthTwips;

  // These copies serve the cells, the chart and the exports after the request has been copied into
  // the worker.
  axes_ = request.axes;
  scenario_ = request.base;
  runsPerPoint_ = request.runs;
  studySeed_ = request.seed;
  rows_.clear();
  rowsShown_ = 0;
  // Sorting stays off while rows are inserted: with it on, the table would reorder rows between
  // insertRow and setItem, and cells would land in the wrong rows.
  table_->setSortingEnabled(false);
  const StudyRowFormat format(StudyFormat::kTsv, axes_);
  const std::vector<std::string> columns = format.columns();
  table_->clear();
  table_->setRowCount(0);
  table_->setColumnCount(static_cast<int>(columns.size()));
  QStringList headers;
  for (const std::string& column : columns) headers << QString::fromStdString(column);
  table_->setHorizontalHeaderLabels(headers);
  // The columns are fitted to their headers before any row arrives.
  table_->resizeColumnsToContents();
  const std::size_t total = gridPointCount(axes_, "Sweep");
  total_ = total;
  progress_->setRange(0, static_cast<int>(total));
  progress_->setValue(0);
  status_->setText(QStringLiteral("Running ") + counted(total, "point") + QStringLiteral("…"));
  // Drawing with no rows replaces the previous study's chart.
  redrawChart();
  clock_.start();
  refreshTimer_->start();

  // The flag is reset before the thread starts; the worker reads it through control.cancel.
  cancelFlag_ = false;
  finished_ = false;
  run_->setEnabled(false);
  cancel_->setEnabled(true);
  StudyControl control;
  control.cancel = &cancelFlag_;
  // The request and control are copied into the thread. Each row is handed to takeRow through a
  // queued call, so rows_ is only touched on the panel's thread.
  worker_ = std::thread([this, request, control] {
    bool completed = false;
    QString failure;
    try {
      completed = runStudy(
          request,
          [this](const StudyRow& row) {
            QMetaObject::invokeMethod(
                this, [this, row] { takeRow(row); }, Qt::QueuedConnection);
          },
          control);
    } catch (const std::exception& error) {
      // Any std::exception becomes the failure text. finish is posted last of all, so it arrives
      // after every row posted before it.
      failure = QString::fromStdString(error.what());
    }
    QMetaObject::invokeMethod(
        this, [this, completed, failure] { finish(completed, failure); }, Qt::QueuedConnection);
  });
  return true;
}

void StudyPanel::cancelStudy() {
  // This only raises the flag. runStudy returns when it sees it, and finish then reports
  // "Cancelled after …".
  cancelFlag_ = true;
}

void StudyPanel::takeRow(const StudyRow& row) {
  // The panel shows and saves the statistics only; a point's runs go with it.
  rows_.push_back(row);
  rows_.back().samples.reset();
}

void StudyPanel::refresh() {
  // A timer tick with no new rows does nothing.
  if (rowsShown_ == rows_.size()) return;
  const StudyRowFormat format(StudyFormat::kTsv, axes_);
  const bool firstRows = rowsShown_ == 0;
  const bool sorting = table_->isSortingEnabled();
  table_->setSortingEnabled(false);
  // Repaints are held off so that a batch of rows is painted once rather than cell by cell.
  table_->setUpdatesEnabled(false);
  for (; rowsShown_ < rows_.size(); ++rowsShown_) {
    const QStringList cells =
        QString::fromStdString(format.rowLine(rows_[rowsShown_])).split(QLatin1Char('\t'));
    const int at = table_->rowCount();
    table_->insertRow(at);
    for (int column = 0; column < cells.size() && column < table_->columnCount(); ++column) {
      table_->setItem(at, column, studyCell(column, cells[column]));
    }
  }
  table_->setSortingEnabled(sorting);
  // Only the first batch is fitted here; finish fits the columns again at the end.
  if (firstRows) table_->resizeColumnsToContents();
  table_->setUpdatesEnabled(true);
  progress_->setValue(static_cast<int>(rows_.size()));
  if (!finished_ && !rows_.empty()) {
    const double elapsed = static_cast<double>(clock_.elapsed()) / 1000.0;
    // Example: 10 s spent on 20 of 100 points gives 10 × 80 / 20 = 40 s, shown as "about 40 s
    // left".
    const double left =
        elapsed * static_cast<double>(total_ - rows_.size()) / static_cast<double>(rows_.size());
    status_->setText(QStringLiteral("Running: %1 of %2, %3")
                         .arg(rows_.size())
                         .arg(counted(total_, "point"), timeLeftText(left)));
  }
  redrawChart();
}

QTableWidgetItem* StudyPanel::studyCell(int column, const QString& text) const {
  // Column 0 is the point's number, the next axes_.size() columns hold the swept settings, and the
  // rest hold counts, stop texts and figures.
  const int axis = column - kAxisColumnsStart;
  if (axis >= 0 && axis < static_cast<int>(axes_.size())) {
    const SettingInfo& setting = *axes_[static_cast<std::size_t>(axis)].setting;
    // A list's entries in the list's order; numbers and checks by value.
    if (setting.kind == SettingKind::kList) {
      const auto entry = findEntry(setting.catalogue, text.toStdString());
      // A known entry sorts by its place in the catalogue; an unknown one becomes a plain item
      // that sorts by text.
      if (entry) return SortableTableItem::ranked(text, static_cast<double>(*entry));
      return new QTableWidgetItem(text);
    }
    return new SortableTableItem(text, SortableTableItem::kAsWritten);
  }
  // Every column has a header item here, because startStudy set all the header labels.
  const FigureInfo* figure = columnFigure(table_->horizontalHeaderItem(column)->text());
  // The point and run counts, the stop texts and the figures.
  if (figure == nullptr) return new SortableTableItem(text, 3);
  // Figures use the catalogue's decimals and unit. The row text is read with '.' as its separator.
  return new SortableTableItem(text, figure->decimals, '.', figure->unit);
}

void StudyPanel::finish(bool completed, const QString& failure) {
  // finish is posted as the worker's last step, so this join waits only for the thread to end.
  if (worker_.joinable()) worker_.join();
  finished_ = true;
  refreshTimer_->stop();
  run_->setEnabled(true);
  cancel_->setEnabled(false);
  // finished_ is already set at this point, so this last refresh takes the remaining rows without
  // overwriting the final status with a time estimate.
  refresh();
  table_->resizeColumnsToContents();
  // Sorting is turned on only once every row is in.
  table_->setSortingEnabled(true);
  std::size_t stopped = 0;
  for (const StudyRow& row : rows_) stopped += row.stop ? 1u : 0u;
  if (!failure.isEmpty()) {
    status_->setText(tr("The study stopped: %1").arg(failure));
  } else if (!completed) {
    status_->setText(QStringLiteral("Cancelled after ") + counted(rows_.size(), "point") +
                     QLatin1Char('.'));
  } else {
    QString text = counted(rows_.size(), "point") + QStringLiteral(", ") +
                   counted(static_cast<std::size_t>(runsPerPoint_), "run") +
                   QStringLiteral(" each.");
    if (stopped > 0) {
      text += QLatin1Char(' ') + counted(stopped, "point") +
              QStringLiteral(" stopped: see the stopped column.");
    }
    status_->setText(text);
  }
  emit studyFinished();
}

StudyChartContext StudyPanel::chartContext() const {
  StudyChartContext context;
  context.pathDescription = studyPathDescription(scenario_, axes_);
  context.runs = runsPerPoint_;
  context.seed = studySeed_;
  context.callLimit = studyCallLimit(scenario_, axes_);
  return context;
}

void StudyPanel::redrawChart() {
  const FigureInfo* figure = findFigure(figure_->currentText().toStdString());
  // With no axes yet, or with an unknown figure name, the chart is left as it is.
  if (figure == nullptr || axes_.empty()) return;
  const StudyChartData chartData = studyChartData(rows_, axes_, *figure, chartContext());
  // The view does not delete the chart it replaces, so the old one is deleted here after the new
  // one is set.
  QChart* old = chartView_->chart();
  chartView_->setChart(buildStudyChart(chartData).release());
  delete old;
}

QByteArray StudyPanel::csvText() const {
  const StudyRowFormat format(StudyFormat::kCsv, axes_);
  // The header comes first, then one line per row, each ending in '\n'; with no rows only the
  // header is written.
  std::string text = format.headerLine() + "\n";
  for (const StudyRow& row : rows_) text += format.rowLine(row) + "\n";
  return QByteArray::fromStdString(text);
}

bool StudyPanel::exportCsv(const QString& file) const {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = csvText();
  // QSaveFile replaces the file only on commit, so a failed write leaves any existing file
  // untouched.
  return out.write(text) == text.size() && out.commit();
}

bool StudyPanel::exportChart(const QString& file) const {
  const FigureInfo* figure = findFigure(figure_->currentText().toStdString());
  if (figure == nullptr || axes_.empty()) return false;
  const StudyChartData chartData = studyChartData(rows_, axes_, *figure, chartContext());
  const std::unique_ptr<QChart> chart =
      buildStudyChart(chartData, {studyChartTextPixels(kChartHeightPixels)});
  return saveStudyChart(*chart, file, kChartWidthPixels, kChartHeightPixels);
}

void StudyPanel::askAndExport(const QString& filter, const QString& suffix) {
  if (rows_.empty()) {
    status_->setText(tr("Nothing to export yet: run a study first."));
    return;
  }
  QString file = QFileDialog::getSaveFileName(this, tr("Export"), QString(), filter);
  if (file.isEmpty()) return;
  // Example: "result" becomes "result.png", while "Result.PNG" is kept as it is.
  if (!file.endsWith(suffix, Qt::CaseInsensitive)) file += suffix;
  // Both PNG and SVG go to exportChart, with the name as completed above.
  const bool written = suffix == QStringLiteral(".csv") ? exportCsv(file) : exportChart(file);
  status_->setText(written ? tr("Wrote %1").arg(file) : tr("Cannot write %1").arg(file));
}

}  // namespace linkwright
