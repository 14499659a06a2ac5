/*
 * Builds a window-modal dialog that lists a capture's RTP streams, one line each with its packet
 * count, and reports which row is current. The constructor builds the label, the list and the
 * buttons, and sizes the list to its widest line. selectedStream and selectStream read and set the
 * list's current row, so a caller can preselect a row before showing the dialog and read the
 * choice afterwards.
 */
#include "window/capture_stream_chooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace linkwright {

CaptureStreamChooser::CaptureStreamChooser(const QString& fileName,
                                           const std::vector<Entry>& streams, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("captureStreamChooser"));
  setWindowTitle(QStringLiteral("Rate capture"));
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("%1 holds %2 RTP streams. Which one to rate?")
                                   .arg(fileName)
                                   .arg(streams.size()),
                               this));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("captureStreams"));
  // The C locale writes each count the same way, whatever the user's own locale is.
  const QLocale c = QLocale::c();
  for (const Entry& stream : streams) {
    list_->addItem(QStringLiteral("%1 (%2 packets)").arg(stream.name, c.toString(stream.packets)));
  }
  // Rate with no click picks the first stream; with no streams the current row stays -1.
  list_->setCurrentRow(0);
  // Each line whole, without scrolling sideways, as far as the screen allows:
  // the widest item as the list draws it, its frame and a scroll bar.
  ensurePolished();
  // The width is capped at 90 % of the screen's available width (1728 of 1920 px); with no screen
  // there is no cap.
  const int room =
      screen() != nullptr ? screen()->availableGeometry().width() * 9 / 10 : QWIDGETSIZE_MAX;
  list_->setMinimumWidth(std::min(room, list_->sizeHintForColumn(0) + 2 * list_->frameWidth() +
                                            list_->verticalScrollBar()->sizeHint().width()));
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Rate"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double-click on a stream accepts the dialog just as Rate does.
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(buttons);
}

int CaptureStreamChooser::selectedStream() const {
  return list_->currentRow();
}

void CaptureStreamChooser::selectStream(int row) {
  list_->setCurrentRow(row);
}

}  // namespace linkwright
