/*
 * Checks whether a study sweeps the jitter buffer through the catalogue entry that disables it,
 * which tells the outputs whether to print the note.
 */
#include "report/jitter_buffer_note.h"

#include <algorithm>
#include <variant>

#include "scenario/catalogue.h"
#include "scenario/scenario.h"

namespace linkwright {

bool reachesNoJitterBuffer(const std::vector<StudyAxis>& axes) {
  // The catalogue's entry whose value stands for no buffer.
  const std::string_view disabled = kJitterBufferSizes.front().text;
  return std::any_of(axes.begin(), axes.end(), [&](const StudyAxis& axis) {
    // Only axes whose setting is a ListSetting member can match; the pointer must be the
    // jitterBuffer member exactly.
    const auto* member = std::get_if<ListSetting Scenario::*>(&axis.setting->member);
    return member && *member == &Scenario::jitterBuffer &&
           std::find(axis.values.begin(), axis.values.end(), disabled) != axis.values.end();
  });
}

}  // namespace linkwright
