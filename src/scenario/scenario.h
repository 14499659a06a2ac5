#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "scenario/catalogue.h"

namespace linkwright {

// The most calls the access links can be set to share.
inline constexpr int kMostCalls = 1000;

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

  friend bool operator==(const ListSetting&, const ListSetting&) = default;
};

// Every setting a run reads, one field per window control. Default values
// are the ones the window opens with; setting_registry.h names each field.
struct Scenario {
  // Local LAN
  ListSetting localLanType = ListSetting::entry(kLanTypes, 0);
  std::string localLanOccupancyPct = "0";
  bool localLanDuplexMismatch = false;
  // Local access link
  ListSetting localAccessLinkType = ListSetting::entry(kAccessLinkTypes, 0);
  std::string localAccessOccupancyPct = "0";
  bool localAccessQos = false;
  bool localMtu500 = false;  // "MTU Size 500": the one a run reads
  bool localMtu1500 = true;  // "MTU Size 1500": kept opposite by the window, never read
  // Core IP network
  std::string coreDelayMs = "50";
  std::string coreJitterMs = "5";
  std::string coreLossPct = "0";
  ListSetting routeFlapStep = ListSetting::entry(kRouteFlapSizes, 0);
  std::string routeFlapIntervalS = "30";
  ListSetting linkFailureDuration = ListSetting::entry(kLinkFailureDurations, 0);
  std::string linkFailureIntervalS = "30";
  // Remote access link
  ListSetting remoteAccessLinkType = ListSetting::entry(kAccessLinkTypes, 0);
  std::string remoteAccessOccupancyPct = "0";
  bool remoteAccessQos = false;
  bool remoteMtu500 = false;
  bool remoteMtu1500 = true;
  // Remote LAN
  ListSetting remoteLanType = ListSetting::entry(kLanTypes, 0);
  std::string remoteLanOccupancyPct = "0";
  bool remoteLanDuplexMismatch = false;
  // Endpoint
  ListSetting codec = ListSetting::entry(kCodecs, 1);
  ListSetting jitterBuffer = ListSetting::entry(kJitterBufferSizes, 2);
  ListSetting packetInterval = ListSetting::entry(kPacketIntervals, 1);
  ListSetting voicePacketSize = ListSetting::entry(kVoicePacketSizes, 0);
  ListSetting voiceHeader = ListSetting::entry(kVoiceHeaders, 0);
  std::string calls = "1";  // calls sharing the access links, the simulated one among them
  // Plot zoom, tenths of a twip per packet (2 to 200 in the window)
  int zoom = 50;

  friend bool operator==(const Scenario&, const Scenario&) = default;
};

// The codec row a scenario selects, or nullptr when its text names none (a
// run then stops at set-up).
inline const CodecRow* selectedCodecRow(const Scenario& scenario) {
  const auto& selected = scenario.codec.selected;
  return selected && *selected < kCodecs.size() ? findCodec(kCodecs[*selected].value) : nullptr;
}

}  // namespace linkwright
