#pragma once

#include <QLineEdit>
#include <QString>
#include <array>

#include "output/result_fields.h"

namespace linkwright {

// A run's twelve result texts for the window's text boxes. The texts are
// held until show(), so a run that stops after filling them (the log's last
// write fails) leaves the boxes as they were, as every other stopped run does.
class ResultLineEdits : public ResultFields {
 public:
  // The boxes in fill order (kResultFieldNames); the window owns them.
  explicit ResultLineEdits(std::array<QLineEdit*, kResultFieldCount> boxes) : boxes_(boxes) {}

  void setText(ResultField field, std::string_view text) override;
  // Puts the texts given so far into their boxes.
  void show();

 private:
  std::array<QLineEdit*, kResultFieldCount> boxes_;
  std::array<QString, kResultFieldCount> texts_;
  std::array<bool, kResultFieldCount> given_{};
};

}  // namespace linkwright
