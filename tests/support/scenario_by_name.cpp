/*
 * Wraps setSettingText for tests, so a setting it refuses becomes a failure of the current test
 * rather than an escaping exception.
 */
#include "support/scenario_by_name.h"

#include <gtest/gtest.h>

#include "scenario/setting_error.h"
#include "scenario/settings_layer.h"

namespace linkwright::testing {

void setByName(Scenario& scenario, std::string_view name, std::string_view value) {
  try {
    setSettingText(scenario, name, value);
  } catch (const SettingError& error) {
    ADD_FAILURE() << error.what();
  }
}

}  // namespace linkwright::testing
