/*
 * Defines every setting once, as a compile-time table of rows that tie a control name to its
 * label, kind, unit, list catalogue, Scenario member, number range and rule, MTU partner, help
 * line and out-of-range explanations. Small constexpr builders fill each kind's row so that fields
 * the kind does not use stay empty. Static_asserts check the whole table when it is compiled, so a
 * row whose kind and member disagree, a duplicate name or a one-sided MTU pair does not build.
 * Lookups by name or by member scan the table front to back, and settingValueText renders a member
 * of a Scenario as --set text.
 */
#include "scenario/setting_registry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace linkwright {

namespace {

using S = Scenario;
using K = SettingKind;

// Ranges are written as {lowest, lowestIncluded, highest}: kPercent takes 0 to 100 inclusive,
// kNotNegative 0 and up, kAboveZero only values above 0 (so 0 itself falls below), kZoomSteps 2 to
// 200, and kCallCount 1 to kMostCalls.
constexpr SettingRange kPercent{0, true, 100};
constexpr SettingRange kNotNegative{0, true, std::nullopt};
constexpr SettingRange kAboveZero{0, false, std::nullopt};
constexpr SettingRange kZoomSteps{2, true, 200};
constexpr SettingRange kCallCount{1, true, kMostCalls};

using R = NumberRule;

// Each builder lists every SettingInfo field in declaration order, so adding or reordering a field
// means updating every builder. A list row has no unit, range or rule. Its ListSetting pointer
// selects the variant's first alternative, which matches kList.
constexpr SettingInfo list(std::string_view name, std::string_view label, Catalogue catalogue,
                           ListSetting S::*member, std::string_view help) {
  return {name, label, K::kList, "",       catalogue, member, std::nullopt,
          "",   false, help,     R::kNone, "",        ""};
}

// A text row carries a unit, a range, a number rule other than kNone, and the explanations used
// when a value falls below or above that range.
constexpr SettingInfo text(std::string_view name, std::string_view label, std::string_view unit,
                           SettingRange range, std::string S::*member, std::string_view help,
                           NumberRule rule, std::string_view belowRange,
                           std::string_view aboveRange) {
  return {name, label, K::kText, unit, {},         member,    range,
          "",   false, help,     rule, belowRange, aboveRange};
}

// A count is a text row with no unit, always read strictly; this is the only builder that sets the
// trailing wholeNumber field, and the others leave it false.
constexpr SettingInfo count(std::string_view name, std::string_view label, SettingRange range,
                            std::string S::*member, std::string_view help,
                            std::string_view belowRange, std::string_view aboveRange) {
  return {name, label, K::kText, "",         {},         member,     range,
          "",   false, help,     R::kStrict, belowRange, aboveRange, true};
}

// A check row keeps only its bool member and its help line, with no range, rule or partner.
constexpr SettingInfo check(std::string_view name, std::string_view label, bool S::*member,
                            std::string_view help) {
  return {name, label, K::kCheck, "", {}, member, std::nullopt, "", false, help, R::kNone, "", ""};
}

// An MTU box names its partner box; decidesPair must be true for exactly one box of each pair, as
// the pair static_assert below demands.
constexpr SettingInfo mtuBox(std::string_view name, std::string_view label, bool S::*member,
                             std::string_view partner, bool decidesPair, std::string_view help) {
  return {name,    label,       K::kCheck, "",       {}, member, std::nullopt,
          partner, decidesPair, help,      R::kNone, "", ""};
}

// A zoom row has an int member and a range but rule kNone, since only text rows take a number
// rule.
constexpr SettingInfo zoom(std::string_view name, std::string_view label, std::string_view unit,
                           SettingRange range, int S::*member, std::string_view help) {
  return {name, label, K::kZoom, unit, {}, member, range, "", false, help, R::kNone, "", ""};
}

// What the model does with an out-of-range number, shared by settings alike.
constexpr std::string_view kNegativeOccupancy =
    "a negative occupancy never congests the segment, which runs as idle or quieter";
// These are the aboveRange texts for the occupancies: kLanOverfull for both LAN rows,
// kLinkOverfull for both access-link rows.
constexpr std::string_view kLanOverfull = "the LAN is congested beyond saturation";
constexpr std::string_view kLinkOverfull = "the link is congested beyond saturation";
// This is the belowRange text for core delay and jitter. Their kNotNegative range has no top, so
// their aboveRange stays empty and is never shown.
constexpr std::string_view kNegativeDelay =
    "a negative value shortens the delay, which no real path does";
// This is the belowRange text for both intervals; kAboveZero counts 0 as below, so an interval of
// 0 gets this text as well.
constexpr std::string_view kEveryPacket = "the event happens at every packet";

// Thirty rows in the window's group order, which allSettings and settingWarnings follow.
// Base_Delay is read both strictly and by its leading number; jitter, loss and the two intervals
// by their leading number alone; occupancies and calls strictly.
constexpr std::array<SettingInfo, 30> kSettings{{
    // Local LAN
    list("LocalLan", "Local LAN type", kLanTypes, &S::localLanType,
         "Local LAN: its rate, and whether it is a shared hub or switched"),
    text("LocalLanOccup", "Local LAN occupancy", "%", kPercent, &S::localLanOccupancyPct,
         "Share of the local LAN busy with other traffic, which makes voice wait or collide",
         R::kStrict, kNegativeOccupancy, kLanOverfull),
    check("LocalDuplex", "Local LAN duplex mismatch", &S::localLanDuplexMismatch,
          "Local LAN duplex mismatch: one end at half duplex, which loses 15 % of packets"),
    // Local access link
    list("LocalLink", "Local access link type", kAccessLinkTypes, &S::localAccessLinkType,
         "Local access link: its rate sets serialization delay of voice and data packets"),
    text("LocalAccOccup", "Local access occupancy", "%", kPercent, &S::localAccessOccupancyPct,
         "Share of the local access link busy with data, which queues ahead of voice", R::kStrict,
         kNegativeOccupancy, kLinkOverfull),
    check("LocalQoSControl", "Local access QoS", &S::localAccessQos,
          "Local access QoS: voice goes ahead of queued data on the local access link"),
    mtuBox("Check1", "Local access MTU Size 500", &S::localMtu500, "Check2", true,
           "Local access MTU 500: data packets of 500 bytes queue ahead of voice on the local "
           "access link (the 1500 box is its opposite)"),
    mtuBox("Check2", "Local access MTU Size 1500", &S::localMtu1500, "Check1", false,
           "Local access MTU 1500: data packets of 1500 bytes queue ahead of voice on the local "
           "access link (the 500 box is its opposite)"),
    // Core IP network
    text("Base_Delay", "Core delay", "ms", kNotNegative, &S::coreDelayMs,
         "Fixed one-way delay of the core network, added to every packet", R::kStrictAndLeading,
         kNegativeDelay, ""),
    text("Jitter", "Core jitter", "ms", kNotNegative, &S::coreJitterMs,
         "Largest random extra delay the core network adds to a packet", R::kLeading,
         kNegativeDelay, ""),
    text("CoreLossRate", "Core loss", "%", kPercent, &S::coreLossPct,
         "Share of packets the core network loses at random", R::kLeading,
         "a negative loss loses no packet in the core",
         "a loss above 100 % loses every packet in the core"),
    list("routeflap", "Route flap", kRouteFlapSizes, &S::routeFlapStep,
         "Delay step of a route flap; None: no flaps; Auto: a step of 9999 ms"),
    text("routeflapinterval", "Route flap interval", "s", kAboveZero, &S::routeFlapIntervalS,
         "Time between route flaps", R::kLeading, kEveryPacket, ""),
    list("linkfail", "Link failures", kLinkFailureDurations, &S::linkFailureDuration,
         "Length of a core link failure, which loses every packet; None: no failures; "
         "Auto: a failure of 9999 ms"),
    text("linkfailinterval", "Link failure interval", "s", kAboveZero, &S::linkFailureIntervalS,
         "Time between core link failures", R::kLeading, kEveryPacket, ""),
    // Remote access link
    list("RemoteLink", "Remote access link type", kAccessLinkTypes, &S::remoteAccessLinkType,
         "Remote access link: its rate sets serialization delay of voice and data packets"),
    text("RemoteAccOccup", "Remote access occupancy", "%", kPercent, &S::remoteAccessOccupancyPct,
         "Share of the remote access link busy with data, which queues ahead of voice", R::kStrict,
         kNegativeOccupancy, kLinkOverfull),
    check("RemoteQoSControl", "Remote access QoS", &S::remoteAccessQos,
          "Remote access QoS: voice goes ahead of queued data on the remote access link"),
    mtuBox("Check3", "Remote access MTU Size 500", &S::remoteMtu500, "Check4", true,
           "Remote access MTU 500: data packets of 500 bytes queue ahead of voice on the remote "
           "access link (the 1500 box is its opposite)"),
    mtuBox("Check4", "Remote access MTU Size 1500", &S::remoteMtu1500, "Check3", false,
           "Remote access MTU 1500: data packets of 1500 bytes queue ahead of voice on the "
           "remote access link (the 500 box is its opposite)"),
    // Remote LAN
    list("RemoteLAN", "Remote LAN type", kLanTypes, &S::remoteLanType,
         "Remote LAN: its rate, and whether it is a shared hub or switched"),
    text("RemoteLanOccup", "Remote LAN occupancy", "%", kPercent, &S::remoteLanOccupancyPct,
         "Share of the remote LAN busy with other traffic, which makes voice wait or collide",
         R::kStrict, kNegativeOccupancy, kLanOverfull),
    check("RemoteDuplex", "Remote LAN duplex mismatch", &S::remoteLanDuplexMismatch,
          "Remote LAN duplex mismatch: one end at half duplex, which loses 15 % of packets"),
    // Endpoint
    list("codectype", "Codec", kCodecs, &S::codec,
         "Voice codec: its impairment Ie, packet-loss robustness Bpl and delay; its payload "
         "sizes the voice packet when the packet size is the codec's own"),
    list("jitterbuff", "Jitter buffer", kJitterBufferSizes, &S::jitterBuffer,
         "Jitter buffer size: delay it adds, and how late a packet may be before it is "
         "discarded; Disabled: every packet played on arrival, no delay added, none discarded"),
    list("packetinterval", "Packet interval", kPacketIntervals, &S::packetInterval,
         "Voice in one packet: packets a call sends follow it, and the codec's delay moves by "
         "its difference from 20 ms"),
    list("packetsize", "Voice packet size", kVoicePacketSizes, &S::voicePacketSize,
         "Voice packet on the links: the classic 256 bytes on every link, or the codec's "
         "payload for the interval with its headers and each link's framing"),
    list("voiceheader", "Voice headers", kVoiceHeaders, &S::voiceHeader,
         "Headers in front of the voice payload when the packet size is the codec's own: "
         "IP/UDP/RTP 40 bytes, cRTP 4, SRTP 40 and a 10-byte tag"),
    count("calls", "Calls", kCallCount, &S::calls,
          "Calls at once on the access links: the others' voice joins each link's occupancy, "
          "up to the whole link, for the call simulated",
          "fewer than one call runs as one, alone on the links",
          "more calls run as given, each link held at the whole of its rate"),
    // Plot zoom, in the scroll bar's range
    zoom("hscale", "Zoom", "tenths of a twip per packet", kZoomSteps, &S::zoom,
         "Plot zoom: the width of one packet in the plots, which with the plot's width sets "
         "how many packets a run simulates"),
}};

// This is constexpr so the static_asserts below can call it. It returns the first row with that
// name, or nullptr.
constexpr const SettingInfo* lookUp(std::string_view name) {
  for (const SettingInfo& info : kSettings) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// Front ends dispatch on the kind and on the member alike, so the two must agree.
static_assert(std::all_of(kSettings.begin(), kSettings.end(), [](const SettingInfo& info) {
  // The kind's enum value must equal the member's variant index: kList 0 with a ListSetting
  // pointer, kText 1 with a string, kCheck 2 with a bool, kZoom 3 with an int. Only lists may have
  // a catalogue, only text and zoom rows a range, and only text rows a rule; every row needs a
  // help line.
  return static_cast<std::size_t>(info.kind) == info.member.index() &&
         info.catalogue.empty() == (info.kind != SettingKind::kList) &&
         info.range.has_value() == (info.kind == K::kText || info.kind == K::kZoom) &&
         (info.rule != NumberRule::kNone) == (info.kind == K::kText) && !info.help.empty();
}));

// A count is read strictly, so the whole number --set took is the one run.
static_assert(std::all_of(kSettings.begin(), kSettings.end(), [](const SettingInfo& info) {
  // The upper bound is required as well; the calls row gets it from kCallCount.
  return !info.wholeNumber || (info.kind == K::kText && info.rule == NumberRule::kStrict &&
                               info.range->highest.has_value());
}));

// lookUp returns the first row of a name, so a second row with the same name gets the first row's
// address and fails the comparison.
static_assert(std::all_of(kSettings.begin(), kSettings.end(),
                          [](const SettingInfo& info) { return lookUp(info.name) == &info; }),
              "a control name is listed twice");

// Each box of a pair names the other, and exactly one of the two decides.
static_assert(std::all_of(kSettings.begin(), kSettings.end(), [](const SettingInfo& info) {
  // A row without a partner must not decide. Otherwise the partner must exist, this row must be a
  // check, the partner must name this row back, and the two decidesPair flags must differ: Check1
  // true with Check2 false passes, both true fails.
  if (info.partner.empty()) return !info.decidesPair;
  const SettingInfo* partner = lookUp(info.partner);
  return partner != nullptr && info.kind == K::kCheck && partner->partner == info.name &&
         partner->decidesPair != info.decidesPair;
}));

}  // namespace

std::span<const SettingInfo> allSettings() {
  return kSettings;
}

// Comparing the variants matches a row only when both the alternative and the member pointer
// agree. std::abort ends the process at once, with no exception for a caller to catch.
const SettingInfo& settingOf(ScenarioMember member) {
  for (const SettingInfo& setting : allSettings()) {
    if (setting.member == member) return setting;
  }
  // Only a member added to Scenario without a registry row gets here.
  std::abort();
}

// The pointer refers to the static table, so it stays valid for the whole run.
const SettingInfo* findSetting(std::string_view name) {
  return lookUp(name);
}

std::string settingValueText(const Scenario& scenario, const SettingInfo& setting) {
  return std::visit(
      [&](auto member) -> std::string {
        // value is a const reference, so its type is stripped of const and reference before the
        // is_same tests; without that, none of the branches above the last would match.
        const auto& value = scenario.*member;
        using Member = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Member, ListSetting>) {
          return value.text;
        } else if constexpr (std::is_same_v<Member, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<Member, bool>) {
          return value ? "1" : "0";
        } else {
          // Only the int zoom reaches here, since the variant has four alternatives; a zoom of 15
          // gives "15".
          return std::to_string(value);
        }
      },
      setting.member);
}

// Builds a fresh default Scenario on each call; its member defaults are the opening values.
std::string openingValueText(const SettingInfo& setting) {
  return settingValueText(Scenario{}, setting);
}

std::string_view settingKindWord(SettingKind kind) {
  switch (kind) {
    case SettingKind::kList:
      return "list";
    case SettingKind::kText:
      return "text";
    case SettingKind::kCheck:
      return "check";
    case SettingKind::kZoom:
      return "zoom";
  }
  // Reached only by a SettingKind value outside the four enumerators, such as one cast from an
  // int.
  return "";
}

}  // namespace linkwright
