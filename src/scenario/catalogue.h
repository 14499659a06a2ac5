#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "scenario/codec_table.h"
#include "scenario/voice_header_table.h"

namespace linkwright {

// One entry of a list setting: the text the list shows and the number a run takes.
struct CatalogueEntry {
  std::string_view text;
  int value = 0;
};

using Catalogue = std::span<const CatalogueEntry>;

// LAN rate in Mbit/s. 802.11g is deliberately 55, not 54.
inline constexpr std::array<CatalogueEntry, 6> kLanTypes{{
    {"1000BaseX", 1000},
    {"100BaseT Switched", 100},
    {"100BaseT Hub", 100},
    {"10BaseT Hub", 10},
    {"802.11g", 55},
    {"802.11b", 4},
}};

// Access link rate in kbit/s; not in order of rate.
inline constexpr std::array<CatalogueEntry, 11> kAccessLinkTypes{{
    {"128k", 128},
    {"256k", 256},
    {"384k", 384},
    {"512k", 512},
    {"768k", 768},
    {"ADSL", 1500},
    {"Cable Modem", 3000},
    {"T1", 1536},
    {"E1", 1920},
    {"T3", 44000},
    {"E3", 34000},
}};

// Codec identifier, which selects the codec's row of kCodecTable.
inline constexpr auto kCodecs = [] {
  std::array<CatalogueEntry, kCodecTable.size()> entries{};
  for (std::size_t i = 0; i < kCodecTable.size(); ++i) {
    entries[i] = {kCodecTable[i].text, kCodecTable[i].id};
  }
  return entries;
}();

// Jitter buffer size in ms; 1 stands for no jitter buffer.
inline constexpr std::array<CatalogueEntry, 7> kJitterBufferSizes{{
    {"Disabled", 1},
    {"20mS", 20},
    {"40mS", 40},
    {"60mS", 60},
    {"80mS", 80},
    {"100mS", 100},
    {"200mS", 200},
}};

// The voice one packet carries, in ms: the interval packets are sent at.
inline constexpr std::array<CatalogueEntry, 5> kPacketIntervals{{
    {"10mS", 10},
    {"20mS", 20},
    {"30mS", 30},
    {"40mS", 40},
    {"60mS", 60},
}};

// The voice packet's size on the links: the model's classic 256 bytes on
// every link, or the codec's payload for the interval with its headers and
// each link's own framing.
enum class VoicePacketSize { kClassic = 0, kCodecOwn = 1 };
inline constexpr std::array<CatalogueEntry, 2> kVoicePacketSizes{{
    {"classic 256 bytes", static_cast<int>(VoicePacketSize::kClassic)},
    {"codec's own", static_cast<int>(VoicePacketSize::kCodecOwn)},
}};

// The headers in front of the voice payload, one entry per row of
// kVoiceHeaderTable.
inline constexpr auto kVoiceHeaders = [] {
  std::array<CatalogueEntry, kVoiceHeaderTable.size()> entries{};
  for (std::size_t i = 0; i < kVoiceHeaderTable.size(); ++i) {
    entries[i] = {kVoiceHeaderTable[i].text, kVoiceHeaderTable[i].id};
  }
  return entries;
}();

// Delay step of a route flap in ms; "Auto" is an ordinary 9999 ms.
inline constexpr std::array<CatalogueEntry, 5> kRouteFlapSizes{{
    {"None", 0},
    {"20mS", 20},
    {"50mS", 50},
    {"100mS", 100},
    {"Auto", 9999},
}};

// Duration of a link failure in ms; "Auto" is an ordinary 9999 ms.
inline constexpr std::array<CatalogueEntry, 6> kLinkFailureDurations{{
    {"None", 0},
    {"80mS", 80},
    {"300mS", 300},
    {"1500mS", 1500},
    {"3000mS", 3000},
    {"Auto", 9999},
}};

// The index of the entry whose text equals `text` exactly, if any.
std::optional<std::size_t> findEntry(Catalogue catalogue, std::string_view text);

// A LAN type is a hub when its text contains "Hub", compared case-sensitively.
bool isHub(std::string_view lanTypeText);

}  // namespace linkwright
