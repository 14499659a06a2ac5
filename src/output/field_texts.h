#pragma once

#include <array>
#include <string>
#include <string_view>

#include "output/result_fields.h"

namespace linkwright {

// The twelve result texts of a run, in fill order, as the window shows them.
class FieldTexts : public ResultFields {
 public:
  void setText(ResultField field, std::string_view text) override {
    texts_[static_cast<std::size_t>(field)] = std::string(text);
  }
  const std::array<std::string, kResultFieldCount>& texts() const { return texts_; }

 private:
  std::array<std::string, kResultFieldCount> texts_;
};

}  // namespace linkwright
