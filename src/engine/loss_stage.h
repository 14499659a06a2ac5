#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linkwright {

// The stages of the path that can lose a packet, in path order, from the
// sending side's LAN to the receiving side's.
enum class LossStage : std::uint8_t {
  kLocalLan,
  kLocalDuplexMismatch,
  kLocalAccess,
  kCoreRandomLoss,
  kCoreLinkFailure,
  kRemoteAccess,
  kRemoteDuplexMismatch,
  kRemoteLan,
};

inline constexpr std::size_t kLossStageCount = 8;

// One bit a stage, bit i for the stage of value i; 0 for a packet not lost.
using LossStageMask = std::uint8_t;

constexpr LossStageMask lossStageBit(LossStage stage) {
  return static_cast<LossStageMask>(1u << static_cast<unsigned>(stage));
}

// The first stage on the path among those in a mask that is not 0.
constexpr LossStage firstLossStage(LossStageMask stages) {
  unsigned index = 0;
  while ((stages & (1u << index)) == 0) ++index;
  return static_cast<LossStage>(index);
}

struct LossStageInfo {
  LossStage stage = LossStage::kLocalLan;
  std::string_view key;    // --json's and the packet table's name
  std::string_view label;  // for people
};

inline constexpr std::array<LossStageInfo, kLossStageCount> kLossStageTable{{
    {LossStage::kLocalLan, "localLan", "Local LAN"},
    {LossStage::kLocalDuplexMismatch, "localDuplexMismatch", "Local duplex mismatch"},
    {LossStage::kLocalAccess, "localAccess", "Local access link"},
    {LossStage::kCoreRandomLoss, "coreLoss", "Core random loss"},
    {LossStage::kCoreLinkFailure, "coreLinkFailure", "Core link failure"},
    {LossStage::kRemoteAccess, "remoteAccess", "Remote access link"},
    {LossStage::kRemoteDuplexMismatch, "remoteDuplexMismatch", "Remote duplex mismatch"},
    {LossStage::kRemoteLan, "remoteLan", "Remote LAN"},
}};

static_assert(
    [] {
      for (std::size_t i = 0; i < kLossStageTable.size(); ++i) {
        if (static_cast<std::size_t>(kLossStageTable[i].stage) != i) return false;
      }
      return true;
    }(),
    "kLossStageTable lists the stages in the order of their values");

// Why the jitter buffer discarded a packet: it arrived too far before or
// after the buffer's running average of the network delay.
enum class DiscardReason : std::uint8_t { kNone, kEarly, kLate };

}  // namespace linkwright
