#include "window/result_line_edits.h"

#include <cstddef>

namespace linkwright {

void ResultLineEdits::setText(ResultField field, std::string_view text) {
  const auto index = static_cast<std::size_t>(field);
  texts_[index] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  given_[index] = true;
}

void ResultLineEdits::show() {
  for (std::size_t i = 0; i < kResultFieldCount; ++i) {
    if (!given_[i]) continue;
    boxes_[i]->setText(texts_[i]);
    // Long texts show their start, as a freshly filled box would.
    boxes_[i]->setCursorPosition(0);
  }
}

}  // namespace linkwright
