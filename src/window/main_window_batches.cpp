// MainWindow: Run Several Times, its progress and summary, and the random sequence's seed.
#include "window/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string>

#include "report/seed_text.h"
#include "run/figure_catalogue.h"
#include "window/batch_progress.h"
#include "window/classic_form.h"
#include "window/decimal_separator.h"
#include "window/sortable_table_item.h"
#include "window/window_session.h"

namespace linkwright {

// Does nothing while the session is busy, so a batch or run that draws on the sequence is never
// restarted partway; no message says so.
void MainWindow::reseed(std::optional<std::uint32_t> seed) {
  if (session_->isBusy()) return;
  session_->reseed(seed);
  showResult(seed ? QStringLiteral("Random sequence restarted with seed %1").arg(*seed)
                  : QStringLiteral("Random sequence restarted as at start-up"));
}

void MainWindow::runSeveral(std::int64_t runs) {
  // When the session declines to start the batch, nothing changes and the run controls stay
  // enabled.
  if (!session_->startRunSeveral(form_->scenario(), runs, decimalSeparatorOf())) return;
  // Batch runs are numbered after the session's count: if 5 runs came before, this batch shows as
  // runs 6 onward.
  const std::int64_t first = session_->runNumber() + 1;
  // In the status bar, not a box: the window can still be closed (which
  // cancels), and a run or a new seed waits until the batch has ended.
  setRunsAllowed(false);
  // The progress is given a way to ask the session how many of the batch's runs are done.
  batchProgress_->start(first, runs, [this] { return session_->batchRunsDone(); });
}

void MainWindow::setRunsAllowed(bool allowed) {
  // Actions are found by object name; a name with no action is skipped.
  for (const char* name : {"runAction", "runSeveralAction", "seedAction"}) {
    if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(allowed);
  }
  // Command1 is the form's Run button, turned off and on with the menu actions.
  if (auto* run = form_->findChild<QPushButton*>(QStringLiteral("Command1")))
    run->setEnabled(allowed);
}

void MainWindow::batchFinished(const WindowSession::BatchOutcome& outcome) {
  batchProgress_->finish();
  setRunsAllowed(true);
  const std::int64_t first = outcome.firstRun;
  // Cleared first, so a note about earlier cancelled work does not outlive this batch.
  workNote_.clear();
  if (outcome.stop) {
    // The stop's run counts from 1 within the batch: first 6 and stop->run 3 give "Run 8 stopped".
    stopText_ = QStringLiteral("Run %1 stopped: %2")
                    .arg(first + outcome.stop->run - 1)
                    .arg(QString::fromStdString(outcome.stop->detail));
    updateWarningArea();
    showError(stopText_, QStringLiteral("runError"));
    // A stopped batch shows no summary, only the stop in the area and in a box.
    return;
  }
  QStringList lines;
  // The first line is the tab-separated header; the rest are one figure each, written with the
  // current decimal separator.
  for (const std::string& line : outcome.table.lines(decimalSeparatorOf()))
    lines << QString::fromStdString(line);
  showSummary(first, outcome.runsMade, lines);
  // A cancelled batch still shows the summary of the runs it made, followed by the note.
  if (outcome.cancelled) {
    workNote_ =
        QStringLiteral("Run several times cancelled after %1 of the runs").arg(outcome.runsMade);
  }
  updateWarningArea();
}

void MainWindow::showSummary(std::int64_t first, std::int64_t runs, const QStringList& lines) {
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("summaryDialog"));
  // first 6 and runs 10 give "Summary of runs 6 to 15"; no runs made gives the second title.
  dialog->setWindowTitle(
      runs > 0 ? QStringLiteral("Summary of runs %1 to %2").arg(first).arg(first + runs - 1)
               : QStringLiteral("Summary: no run ended"));
  // Nothing keeps the dialog, so it deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* table = new QTableWidget(dialog);
  table->setObjectName(QStringLiteral("summaryTable"));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  const QStringList header = lines.value(0).split(QLatin1Char('\t'));
  table->setColumnCount(static_cast<int>(header.size()));
  table->setHorizontalHeaderLabels(header);
  // One row per line after the header.
  table->setRowCount(static_cast<int>(lines.size()) - 1);
  const char separator = decimalSeparatorOf();
  for (int row = 1; row < lines.size(); ++row) {
    const QStringList cells = lines[row].split(QLatin1Char('\t'));
    const FigureInfo* figure = findFigure(cells.value(0).toStdString());
    // Decimals come from the figure catalogue by the row's first cell, or 3 for a figure it does
    // not know.
    const int decimals = figure != nullptr ? figure->decimals : 3;
    // Cells beyond the header's columns are dropped.
    for (int column = 0; column < cells.size() && column < header.size(); ++column) {
      // The figure, its unit and the run count are words or counts.
      table->setItem(row - 1, column,
                     column < 2 ? new QTableWidgetItem(cells[column])
                                : new SortableTableItem(cells[column], decimals, separator));
    }
  }
  // Sorting is turned on only after filling, since setting items in a sorted table can move rows
  // while they are filled.
  table->setSortingEnabled(true);
  table->resizeColumnsToContents();
  // The copied text is the lines as received, in full precision, each ending in a newline.
  const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  copyFullText(*table, [text] { return text; });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("copySummary"));
  copy->setToolTip(QStringLiteral("Copies the table in full precision, tab-separated"));
  connect(copy, &QPushButton::clicked, dialog,
          [text] { QGuiApplication::clipboard()->setText(text); });
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(table);
  layout->addWidget(buttons);
  dialog->resize(820, 520);
  // open() shows the dialog window-modal and returns at once.
  dialog->open();
}

void MainWindow::chooseSeed() {
  bool ok = false;
  const QString text = QInputDialog::getText(
      this, QStringLiteral("Seed"),
      QStringLiteral("Restart the random sequence with a seed from 0 to 4294967295,\n"
                     "or leave it empty to restart it as at start-up:"),
      QLineEdit::Normal, {}, &ok);
  // Cancelling the dialog changes nothing.
  if (!ok) return;
  if (text.trimmed().isEmpty()) {
    reseed(std::nullopt);
    return;
  }
  // The trimmed text is parsed; the error quotes the text as typed.
  const auto seed = parseSeedText(text.trimmed().toStdString());
  if (!seed) {
    showError(QStringLiteral("Seed: \"%1\" is no whole number from 0 to 4294967295").arg(text),
              QStringLiteral("seedError"));
    return;
  }
  reseed(*seed);
}

void MainWindow::chooseRunSeveral() {
  bool ok = false;
  // Defaults to 10 runs, from 1 to 100000; cancelling starts nothing.
  const int runs = QInputDialog::getInt(this, QStringLiteral("Run several times"),
                                        QStringLiteral("Number of runs:"), 10, 1, 100000, 1, &ok);
  if (ok) runSeveral(runs);
}

}  // namespace linkwright
