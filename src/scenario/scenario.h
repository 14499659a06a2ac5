#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "scenario/catalogue.h"

namespace linkwright {

// A drop-down list: the entry selected, or none when the user typed text into
// the edit field (which selects nothing, even when it matches an entry).
struct ListSetting {
  std::optional<std::size_t> selected;
  std::string text;  // what the edit field shows

  static ListSetting entry(Catalogue catalogue, std::size_t index) {
    return ListSetting{index, std::string(catalogue[index].text)};
  }
  static ListSetting typed(std::string typedText) {
    return ListSetting{std::nullopt, std::move(typedText)};
  }
};

// Every setting a run reads, one field per window control, named after the
// control. Default values are the ones the window opens with.
struct Scenario {
  // Local LAN
  ListSetting LocalLan = ListSetting::entry(kLanTypes, 0);
  std::string LocalLanOccup = "0";
  bool LocalDuplex = false;
  // Local access link
  ListSetting LocalLink = ListSetting::entry(kAccessLinkTypes, 0);
  std::string LocalAccOccup = "0";
  bool LocalQoSControl = false;
  bool Check1 = false;  // "MTU Size 500": the one a run reads
  bool Check2 = true;   // "MTU Size 1500": kept opposite by the window, never read
  // Core IP network
  std::string Base_Delay = "50";
  std::string Jitter = "5";
  std::string CoreLossRate = "0";
  ListSetting routeflap = ListSetting::entry(kRouteFlapSizes, 0);
  std::string routeflapinterval = "30";
  ListSetting linkfail = ListSetting::entry(kLinkFailureDurations, 0);
  std::string linkfailinterval = "30";
  // Remote access link
  ListSetting RemoteLink = ListSetting::entry(kAccessLinkTypes, 0);
  std::string RemoteAccOccup = "0";
  bool RemoteQoSControl = false;
  bool Check3 = false;
  bool Check4 = true;
  // Remote LAN
  ListSetting RemoteLAN = ListSetting::entry(kLanTypes, 0);
  std::string RemoteLanOccup = "0";
  bool RemoteDuplex = false;
  // Endpoint
  ListSetting codectype = ListSetting::entry(kCodecs, 1);
  ListSetting jitterbuff = ListSetting::entry(kJitterBufferSizes, 2);
  // Plot zoom, tenths of a twip per packet (2 to 200 in the window)
  int hscale = 50;
};

}  // namespace linkwright
