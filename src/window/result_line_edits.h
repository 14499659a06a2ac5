#pragma once

#include <QLineEdit>
#include <array>

#include "metrics/result_fields.h"

namespace linkwright {

// Writes a run's twelve result texts into the window's text boxes.
class ResultLineEdits : public ResultFields {
 public:
  // The boxes in fill order (kResultFieldNames); the window owns them.
  explicit ResultLineEdits(std::array<QLineEdit*, kResultFieldCount> boxes) : boxes_(boxes) {}

  void setText(ResultField field, std::string_view text) override;

 private:
  std::array<QLineEdit*, kResultFieldCount> boxes_;
};

}  // namespace linkwright
