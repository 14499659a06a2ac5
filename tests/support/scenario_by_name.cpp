#include "support/scenario_by_name.h"

#include <gtest/gtest.h>

#include <string>

#include "scenario/catalogue.h"
#include "scenario/setting_info.h"

namespace linkwright::testing {

namespace {

ListSetting* listField(Scenario& s, std::string_view name) {
  if (name == "LocalLan") return &s.LocalLan;
  if (name == "LocalLink") return &s.LocalLink;
  if (name == "routeflap") return &s.routeflap;
  if (name == "linkfail") return &s.linkfail;
  if (name == "RemoteLink") return &s.RemoteLink;
  if (name == "RemoteLAN") return &s.RemoteLAN;
  if (name == "codectype") return &s.codectype;
  if (name == "jitterbuff") return &s.jitterbuff;
  return nullptr;
}

std::string* textField(Scenario& s, std::string_view name) {
  if (name == "LocalLanOccup") return &s.LocalLanOccup;
  if (name == "LocalAccOccup") return &s.LocalAccOccup;
  if (name == "Base_Delay") return &s.Base_Delay;
  if (name == "Jitter") return &s.Jitter;
  if (name == "CoreLossRate") return &s.CoreLossRate;
  if (name == "routeflapinterval") return &s.routeflapinterval;
  if (name == "linkfailinterval") return &s.linkfailinterval;
  if (name == "RemoteAccOccup") return &s.RemoteAccOccup;
  if (name == "RemoteLanOccup") return &s.RemoteLanOccup;
  return nullptr;
}

bool* checkField(Scenario& s, std::string_view name) {
  if (name == "LocalDuplex") return &s.LocalDuplex;
  if (name == "LocalQoSControl") return &s.LocalQoSControl;
  if (name == "Check1") return &s.Check1;
  if (name == "Check2") return &s.Check2;
  if (name == "RemoteQoSControl") return &s.RemoteQoSControl;
  if (name == "Check3") return &s.Check3;
  if (name == "Check4") return &s.Check4;
  if (name == "RemoteDuplex") return &s.RemoteDuplex;
  return nullptr;
}

}  // namespace

void setByName(Scenario& scenario, std::string_view name, std::string_view value) {
  const auto info = findSetting(name);
  if (!info) {
    ADD_FAILURE() << "unknown setting " << name;
    return;
  }
  if (ListSetting* list = listField(scenario, name)) {
    const auto index = findEntry(info->catalogue, value);
    *list = index ? ListSetting::entry(info->catalogue, *index)
                  : ListSetting::typed(std::string(value));
  } else if (std::string* text = textField(scenario, name)) {
    *text = std::string(value);
  } else if (bool* check = checkField(scenario, name)) {
    *check = value == "1";
  } else if (name == "hscale") {
    scenario.hscale = std::stoi(std::string(value));
  } else {
    ADD_FAILURE() << "no field for setting " << name;
  }
}

}  // namespace linkwright::testing
