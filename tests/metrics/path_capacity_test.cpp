#include "metrics/path_capacity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "engine/run_error.h"

namespace linkwright {
namespace {

// A path with each framing once: Ethernet LANs, ADSL out, 512k in.
Scenario mixedPath(std::size_t codecIndex) {
  Scenario s;
  s.localAccessLinkType =
      ListSetting::entry(kAccessLinkTypes, *findEntry(kAccessLinkTypes, "ADSL"));
  s.remoteAccessLinkType =
      ListSetting::entry(kAccessLinkTypes, *findEntry(kAccessLinkTypes, "512k"));
  s.codec = ListSetting::entry(kCodecs, codecIndex);
  return s;
}

const LinkCapacity& linkNamed(const PathCapacity& path, std::string_view key) {
  for (const LinkCapacity& link : path.links) {
    if (link.key == key) return link;
  }
  throw std::logic_error("no link " + std::string(key));
}

CapacityRequest request(double intervalMs, double sharePct = 100,
                        std::optional<double> erlangs = std::nullopt) {
  CapacityRequest asked;
  asked.packetIntervalMs = intervalMs;
  asked.voiceSharePct = sharePct;
  asked.erlangs = erlangs;
  return asked;
}

double tenths(double kbps) {
  return std::round(kbps * 10) / 10;
}

// One call, one direction, on each framing, against figures worked by hand.
TEST(PathCapacity, PerCallBandwidthOnEachFraming) {
  const struct {
    std::string_view codec;
    double intervalMs;
    double ethernetKbps;  // NaN: not checked
    double pppKbps;
    double atmKbps;
  } cases[] = {
      {"G.711PLC", 20, 87.2, 82.4, 106.0},   {"G.729A", 20, 31.2, 26.4, 42.4},
      {"G.711PLC", 30, NAN, NAN, 98.9},      {"G.729A", 30, NAN, NAN, 28.3},
      {"G.711PLC", 40, NAN, NAN, 84.8},      {"G.729A", 40, NAN, NAN, 21.2},
      {"G.711noPLC", 20, 87.2, 82.4, 106.0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.codec) + " at " + std::to_string(test.intervalMs) + " ms");
    const PathCapacity path =
        pathCapacity(mixedPath(*findEntry(kCodecs, test.codec)), request(test.intervalMs));
    EXPECT_EQ(linkNamed(path, "localAccess").framing.name, "PPPoA/AAL5");
    EXPECT_EQ(linkNamed(path, "remoteAccess").framing.name, "PPP/HDLC");
    EXPECT_EQ(linkNamed(path, "localLan").framing.name, "Ethernet");
    EXPECT_DOUBLE_EQ(tenths(linkNamed(path, "localAccess").callKbps), test.atmKbps);
    if (!std::isnan(test.ethernetKbps)) {
      EXPECT_DOUBLE_EQ(tenths(linkNamed(path, "localLan").callKbps), test.ethernetKbps);
      EXPECT_DOUBLE_EQ(tenths(linkNamed(path, "remoteLan").callKbps), test.ethernetKbps);
      EXPECT_DOUBLE_EQ(tenths(linkNamed(path, "remoteAccess").callKbps), test.pppKbps);
    }
  }
}

// Packet bytes on each link: cells are whole, short Ethernet frames padded.
TEST(PathCapacity, BytesOnTheLinkFollowTheFraming) {
  const struct {
    std::string_view header;
    double intervalMs;
    double ethernet;
    double ppp;
    double atm;
  } cases[] = {
      {"IP/UDP/RTP", 20, 78, 66, 106},  // 60 bytes of IP: 70 in AAL5, two cells
      {"IP/UDP/RTP", 10, 68, 56, 106},  // 50 bytes of IP still two cells
      {"cRTP", 20, 64, 30, 53},         // 24 bytes: padded to 46 on Ethernet, one cell
      {"SRTP", 20, 88, 76, 106},        // 70 bytes + 10 = 80: two cells
      {"SRTP", 40, 108, 96, 159},       // 100 bytes + 10: three cells
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.header) + " at " + std::to_string(test.intervalMs) + " ms");
    CapacityRequest asked = request(test.intervalMs);
    for (const VoiceHeaderRow& row : kVoiceHeaderTable) {
      if (row.text == test.header) asked.header = row;
    }
    const PathCapacity path = pathCapacity(mixedPath(*findEntry(kCodecs, "G.729A")), asked);
    EXPECT_EQ(linkNamed(path, "localLan").packetBytes, test.ethernet);
    EXPECT_EQ(linkNamed(path, "remoteAccess").packetBytes, test.ppp);
    EXPECT_EQ(linkNamed(path, "localAccess").packetBytes, test.atm);
  }
}

// The free rate and the calls in it, at the free rate and at a share.
TEST(PathCapacity, CallsThatFitTheFreeRateAndTheVoiceShare) {
  Scenario s = mixedPath(*findEntry(kCodecs, "G.711PLC"));
  s.localAccessOccupancyPct = "60";   // ADSL 1500 kbit/s: 600 free, 5 calls of 106
  s.remoteAccessOccupancyPct = "25";  // 512k: 384 free, 4 calls of 82.4
  const PathCapacity path = pathCapacity(s, request(kVoiceFrameMs, 33));
  const LinkCapacity& adsl = linkNamed(path, "localAccess");
  EXPECT_DOUBLE_EQ(adsl.freeKbps, 600);
  EXPECT_EQ(adsl.callsAtFree, 5);
  EXPECT_EQ(adsl.callsAtShare, 4);  // 495 kbit/s
  const LinkCapacity& leased = linkNamed(path, "remoteAccess");
  EXPECT_DOUBLE_EQ(leased.freeKbps, 384);
  EXPECT_EQ(leased.callsAtFree, 4);
  EXPECT_EQ(leased.callsAtShare, 2);  // 168.96 kbit/s
  EXPECT_EQ(path.callsThatFit(), 4);
  // A link exactly full of calls holds them all: 5 calls of 82.4 in 412.
  s.remoteAccessOccupancyPct = std::to_string(100 - 41200.0 / 512);
  EXPECT_EQ(linkNamed(pathCapacity(s, {}), "remoteAccess").callsAtFree, 5);
  // A link past saturation has nothing free.
  s.remoteAccessOccupancyPct = "120";
  EXPECT_EQ(linkNamed(pathCapacity(s, {}), "remoteAccess").freeKbps, 0);
  EXPECT_EQ(pathCapacity(s, {}).callsThatFit(), 0);
}

TEST(PathCapacity, ErlangDemandOnEachLink) {
  Scenario s = mixedPath(*findEntry(kCodecs, "G.729A"));
  s.localAccessOccupancyPct = "60";  // 600 kbit/s: 14 calls of 42.4
  const PathCapacity path = pathCapacity(s, request(kVoiceFrameMs, 100, 10));
  EXPECT_EQ(path.circuits, 18);
  const LinkCapacity& adsl = linkNamed(path, "localAccess");
  EXPECT_NEAR(adsl.circuitsKbps, 18 * 42.4, 1e-9);
  EXPECT_FALSE(adsl.circuitsFitFree);
  EXPECT_TRUE(adsl.circuitsFitShare);                            // 35 calls in the whole 1500
  EXPECT_TRUE(linkNamed(path, "remoteAccess").circuitsFitFree);  // 19 calls of 26.4 in 512
  // The 14 calls that fit take the traffic whose blocking is 1 %.
  EXPECT_EQ(adsl.callsAtFree, 14);
  EXPECT_NEAR(adsl.offeredErlangs, 7.35, 0.005);
  EXPECT_NEAR(adsl.carriedErlangs, adsl.offeredErlangs * 0.99, 1e-12);
}

TEST(PathCapacity, StopsAsARunDoesOnTextsItCannotRead) {
  const struct {
    std::string_view name;
    void (*spoil)(Scenario&);
    RunErrorKind kind;
    std::string_view control;
  } cases[] = {
      {"occupancy not a number", [](Scenario& s) { s.localAccessOccupancyPct = "60x"; },
       RunErrorKind::kTypeMismatch, "LocalAccOccup"},
      {"LAN typed, not chosen", [](Scenario& s) { s.remoteLanType = ListSetting::typed("Fibre"); },
       RunErrorKind::kInvalidIndex, "RemoteLAN"},
      {"codec typed", [](Scenario& s) { s.codec = ListSetting::typed("Opus"); },
       RunErrorKind::kInvalidIndex, "codectype"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Scenario s;
    test.spoil(s);
    try {
      pathCapacity(s, {});
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), test.kind);
      EXPECT_EQ(error.controlName(), test.control);
    }
  }
}

}  // namespace
}  // namespace linkwright
