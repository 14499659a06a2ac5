#include "support/scenario_by_name.h"

#include <gtest/gtest.h>

#include <string>

#include "scenario/catalogue.h"
#include "scenario/setting_info.h"

namespace linkwright::testing {

namespace {

ListSetting* listField(Scenario& s, std::string_view name) {
  if (name == "LocalLan") return &s.localLanType;
  if (name == "LocalLink") return &s.localAccessLinkType;
  if (name == "routeflap") return &s.routeFlapStep;
  if (name == "linkfail") return &s.linkFailureDuration;
  if (name == "RemoteLink") return &s.remoteAccessLinkType;
  if (name == "RemoteLAN") return &s.remoteLanType;
  if (name == "codectype") return &s.codec;
  if (name == "jitterbuff") return &s.jitterBuffer;
  return nullptr;
}

std::string* textField(Scenario& s, std::string_view name) {
  if (name == "LocalLanOccup") return &s.localLanOccupancyPct;
  if (name == "LocalAccOccup") return &s.localAccessOccupancyPct;
  if (name == "Base_Delay") return &s.coreDelayMs;
  if (name == "Jitter") return &s.coreJitterMs;
  if (name == "CoreLossRate") return &s.coreLossPct;
  if (name == "routeflapinterval") return &s.routeFlapIntervalS;
  if (name == "linkfailinterval") return &s.linkFailureIntervalS;
  if (name == "RemoteAccOccup") return &s.remoteAccessOccupancyPct;
  if (name == "RemoteLanOccup") return &s.remoteLanOccupancyPct;
  return nullptr;
}

bool* checkField(Scenario& s, std::string_view name) {
  if (name == "LocalDuplex") return &s.localLanDuplexMismatch;
  if (name == "LocalQoSControl") return &s.localAccessQos;
  if (name == "Check1") return &s.localMtu500;
  if (name == "Check2") return &s.localMtu1500;
  if (name == "RemoteQoSControl") return &s.remoteAccessQos;
  if (name == "Check3") return &s.remoteMtu500;
  if (name == "Check4") return &s.remoteMtu1500;
  if (name == "RemoteDuplex") return &s.remoteLanDuplexMismatch;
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
    scenario.zoom = std::stoi(std::string(value));
  } else {
    ADD_FAILURE() << "no field for setting " << name;
  }
}

}  // namespace linkwright::testing
