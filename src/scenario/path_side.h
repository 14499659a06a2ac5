#pragma once

#include <array>
#include <string>
#include <string_view>

#include "scenario/scenario.h"

namespace linkwright {

// The path is the same on both sides of the core: a LAN and an access link
// at the caller's end, and again at the listener's.
enum class Side { kLocal, kRemote };

inline constexpr std::array<Side, 2> kSides{Side::kLocal, Side::kRemote};

// The settings of one side, as members of a Scenario.
struct SideMembers {
  ListSetting Scenario::*lanType;
  std::string Scenario::*lanOccupancyPct;
  bool Scenario::*lanDuplexMismatch;
  ListSetting Scenario::*accessLinkType;
  std::string Scenario::*accessOccupancyPct;
  bool Scenario::*accessQos;
  bool Scenario::*mtu500;   // the box a run reads
  bool Scenario::*mtu1500;  // its partner, kept opposite
};

constexpr SideMembers sideMembers(Side side) {
  if (side == Side::kLocal) {
    return {&Scenario::localLanType,
            &Scenario::localLanOccupancyPct,
            &Scenario::localLanDuplexMismatch,
            &Scenario::localAccessLinkType,
            &Scenario::localAccessOccupancyPct,
            &Scenario::localAccessQos,
            &Scenario::localMtu500,
            &Scenario::localMtu1500};
  }
  return {&Scenario::remoteLanType,
          &Scenario::remoteLanOccupancyPct,
          &Scenario::remoteLanDuplexMismatch,
          &Scenario::remoteAccessLinkType,
          &Scenario::remoteAccessOccupancyPct,
          &Scenario::remoteAccessQos,
          &Scenario::remoteMtu500,
          &Scenario::remoteMtu1500};
}

// "Local" or "Remote", as labels begin.
constexpr std::string_view sideWord(Side side) {
  return side == Side::kLocal ? "Local" : "Remote";
}

}  // namespace linkwright
