#include "window/result_line_edits.h"

#include <QString>
#include <cstddef>

namespace linkwright {

void ResultLineEdits::setText(ResultField field, std::string_view text) {
  QLineEdit* box = boxes_[static_cast<std::size_t>(field)];
  box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // Long texts show their start, as a freshly filled box would.
  box->setCursorPosition(0);
}

}  // namespace linkwright
