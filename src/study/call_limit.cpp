/*
 * Gives the call limit for a study whose first axis is calls: the access-link fit of the scenario,
 * or, with a second axis, the fit for each of its values, all of which must agree.
 */
#include "study/call_limit.h"

#include "scenario/settings_layer.h"
#include "scenario/shared_access_load.h"

namespace linkwright {

std::optional<std::int64_t> studyCallLimit(const Scenario& scenario,
                                           const std::vector<StudyAxis>& axes) {
  if (axes.empty() || axes.front().setting == nullptr ||
      axes.front().setting->member != ScenarioMember(&Scenario::calls)) {
    return std::nullopt;
  }
  if (axes.size() < 2 || axes[1].values.empty()) return callsThatFitAccessLinks(scenario);
  std::optional<std::int64_t> limit;
  for (const std::string& value : axes[1].values) {
    // Each value is applied to a copy, leaving the caller's scenario unchanged.
    Scenario series = scenario;
    setSettingText(series, axes[1].setting->name, value);
    const std::optional<std::int64_t> fits = callsThatFitAccessLinks(series);
    if (!fits || (limit && *limit != *fits)) return std::nullopt;
    limit = fits;
  }
  return limit;
}

}  // namespace linkwright
