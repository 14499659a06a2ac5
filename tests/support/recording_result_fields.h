#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "output/result_fields.h"

namespace linkwright::testing {

// Result fields in memory: the text of each field and the order of the calls.
class RecordingResultFields : public ResultFields {
 public:
  void setText(ResultField field, std::string_view text) override {
    texts[static_cast<std::size_t>(field)] = std::string(text);
    order.push_back(field);
  }

  const std::string& text(ResultField field) const {
    return texts[static_cast<std::size_t>(field)];
  }
  // The twelve texts joined by tabs, in fill order.
  std::string tabSeparated() const {
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) line += '\t';
      line += texts[i];
    }
    return line;
  }

  std::array<std::string, kResultFieldCount> texts;
  std::vector<ResultField> order;
};

}  // namespace linkwright::testing
