/*
 * Derives one run's constants and path segment models from a Scenario in a fixed order of steps,
 * each setting read, converted and checked at its own step. The helpers turn list selections and
 * setting texts into numbers and stop the run with a RunError that names the setting and quotes
 * its text. setUpRun does the jitter buffer and codec steps, calls createLog, and hands a copy of
 * its RunParameters to setUpAfterLogCreated for the rest. setCodec must run before
 * setVoicePacketSize, which reads the payload setCodec stores. The only two random draws are at
 * the route-flap and link-failure steps.
 */
#include "engine/run_set_up.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/run_error.h"
#include "scenario/catalogue.h"
#include "scenario/codec_table.h"
#include "scenario/link_framing_table.h"
#include "scenario/number_parsing.h"
#include "scenario/path_side.h"
#include "scenario/setting_registry.h"
#include "scenario/shared_access_load.h"

namespace linkwright {

namespace {

// Every error names the setting by its control name, as the user set it.
[[noreturn]] void stop(RunErrorKind kind, ScenarioMember member, const std::string& text) {
  // No reason is passed, so the error's reason stays empty; only file errors carry one.
  throw RunError(kind, std::string(settingName(member)), text);
}

const CatalogueEntry& selectedEntry(const Scenario& s, ListSetting Scenario::*member,
                                    Catalogue catalogue) {
  const ListSetting& setting = s.*member;
  // A missing selection and an index at or beyond the catalogue's end both stop as an invalid
  // index, quoting the setting's text.
  if (!setting.selected || *setting.selected >= catalogue.size()) {
    stop(RunErrorKind::kInvalidIndex, member, setting.text);
  }
  return catalogue[*setting.selected];
}

double strictNumber(const Scenario& s, std::string Scenario::*member, char separator) {
  const std::string& text = s.*member;
  const ParsedNumber parsed = parseStrictNumber(text, separator);
  // Out of range stops as an overflow. Not a number leaves the switch and stops as a type
  // mismatch, and so does any status the switch does not name.
  switch (parsed.status) {
    case ParsedNumber::Status::kOk:
      return parsed.value;
    case ParsedNumber::Status::kOutOfRange:
      stop(RunErrorKind::kOverflow, member, text);
    case ParsedNumber::Status::kNotANumber:
      break;
  }
  stop(RunErrorKind::kTypeMismatch, member, text);
}

double leadingNumber(const Scenario& s, std::string Scenario::*member) {
  // Only an out-of-range reading stops the run. Any other status returns parsed.value as the parse
  // left it, so this reading never stops on text that is not a number.
  const ParsedNumber parsed = parseLeadingNumber(s.*member);
  if (parsed.status == ParsedNumber::Status::kOutOfRange) {
    stop(RunErrorKind::kOverflow, member, s.*member);
  }
  return parsed.value;
}

void requireFinite(double value, const Scenario& s, std::string Scenario::*member) {
  if (!std::isfinite(value)) stop(RunErrorKind::kOverflow, member, s.*member);
}

void requireDelayInRange(double delayMs, const Scenario& s, std::string Scenario::*member) {
  // Written as a negated <= so that a NaN delay, which compares false, also stops the run.
  if (!(std::fabs(delayMs) <= kLargestDelayMs)) stop(RunErrorKind::kOverflow, member, s.*member);
}

const CodecRow& selectedCodec(const Scenario& s) {
  const CatalogueEntry& entry = selectedEntry(s, &Scenario::codec, kCodecs);
  // The selection can be in range and still name no codec row; that also stops as an invalid index
  // on the codec setting.
  const CodecRow* codec = findCodec(entry.value);
  if (codec == nullptr) stop(RunErrorKind::kInvalidIndex, &Scenario::codec, s.codec.text);
  return *codec;
}

// One side's LAN: its type, then its occupancy.
LanSegmentModel buildLan(const Scenario& s, const SideMembers& side, char separator) {
  const CatalogueEntry& type = selectedEntry(s, side.lanType, kLanTypes);
  const double occupancy = strictNumber(s, side.lanOccupancyPct, separator);
  LanSegmentModel model(type.value, isHub(type.text), occupancy);
  // A congestion probability that comes out infinite or NaN is charged to the occupancy setting as
  // an overflow.
  requireFinite(model.congestProbability(), s, side.lanOccupancyPct);
  return model;
}

// One side's access link as set-up derives it.
struct AccessSide {
  double voicePacketBytes = 0;  // on this link, framing included at the codec's own size
  double voiceSerializationDelay = 0;
  double dataSerializationDelay = 0;
  double occupancy = 0;
};

// The calls beside the simulated one; a part of a call lies outside the
// setting, and fewer than one call runs as one.
double otherCallsOf(const Scenario& s, char separator) {
  const double calls = strictNumber(s, &Scenario::calls, separator);
  // A fractional call count stops as an overflow. Examples: 3 gives 2 other calls; 1, 0 or -2 give
  // none.
  if (calls != std::floor(calls)) stop(RunErrorKind::kOverflow, &Scenario::calls, s.calls);
  return calls > 1 ? calls - 1 : 0;
}

// The link's type, then its occupancy, which the other calls' voice joins;
// serialization at the link's rate, of the classic packet as it is or of the
// codec's own in the link's framing.
AccessSide readAccessSide(const Scenario& s, const SideMembers& side, const RunParameters& p,
                          double otherCalls, double mtu, char separator) {
  const ListSetting& type = s.*side.accessLinkType;
  // This must run before the framing lookup below, which dereferences and indexes by
  // type.selected; selectedEntry has already stopped the run if the selection is missing or out of
  // range.
  const double rate = selectedEntry(s, side.accessLinkType, kAccessLinkTypes).value;
  AccessSide access;
  access.occupancy = strictNumber(s, side.accessOccupancyPct, separator);
  access.voicePacketBytes =
      p.codecOwnPacketSize
          ? framingRow(kAccessLinkFramings[*type.selected].framing).linkBytes(p.voicePacketBytes)
          : p.voicePacketBytes;
  // Without other calls the occupancy is the setting's, to the bit.
  if (otherCalls > 0) {
    // The occupancy is only recomputed when there are other calls, so with none the setting's
    // value passes through unchanged.
    access.occupancy =
        occupancyWithOtherCalls(access.occupancy, otherCalls,
                                callKbps(access.voicePacketBytes, p.packetInterval.count()), rate);
  }
  // Bytes times 8 gives bits, and bits over kbit/s gives ms. For example, 256 bytes on a 64 kbit/s
  // link takes 2048 / 64 = 32 ms, and a 1500-byte MTU takes 187.5 ms.
  access.voiceSerializationDelay = 8 * access.voicePacketBytes / rate;
  access.dataSerializationDelay = 8 * mtu / rate;
  return access;
}

AccessSegmentModel buildAccess(const Scenario& s, const SideMembers& side,
                               const AccessSide& access) {
  const double occupancy = access.occupancy;
  // Doubles do not trap: the recovery probability's divisor is checked here.
  if (1 + occupancy == 0) {
    stop(RunErrorKind::kDivisionByZero, side.accessOccupancyPct, s.*side.accessOccupancyPct);
  }
  AccessSegmentModel model(occupancy, s.*side.accessQos, access.voiceSerializationDelay,
                           access.dataSerializationDelay);
  // Any of the five derived probabilities that is not finite stops the run as an overflow on the
  // occupancy setting.
  for (const double parameter :
       {model.congestProbability(), model.recoverProbability(), model.idleDelayProbability(),
        model.busyDelayProbability(), model.busyLossProbability()}) {
    requireFinite(parameter, s, side.accessOccupancyPct);
  }
  requireDelayInRange(model.maxQueueDelayMs(), s, side.accessOccupancyPct);
  return model;
}

// p arrives by value with steps 1 and 2 already applied. Steps 4 to 15 fill in the rest and pass
// it into the returned RunSetUp.
template <typename Random>
RunSetUp setUpAfterLogCreated(const Scenario& s, CallLength length, Random& random, RunParameters p,
                              char separator) {
  // 4. MTUs and the calls sharing the access links; the packet's size and
  // interval came with the codec.
  p.localMtu = s.*sideMembers(Side::kLocal).mtu500 ? 500 : 1500;
  p.remoteMtu = s.*sideMembers(Side::kRemote).mtu500 ? 500 : 1500;
  p.localDuplexMismatch = s.*sideMembers(Side::kLocal).lanDuplexMismatch;
  p.remoteDuplexMismatch = s.*sideMembers(Side::kRemote).lanDuplexMismatch;

  const SideMembers local = sideMembers(Side::kLocal);
  const SideMembers remote = sideMembers(Side::kRemote);
  // The call count is checked before either LAN, so a bad call count is the error reported even
  // when a LAN setting is also bad.
  const double otherCalls = otherCallsOf(s, separator);

  // 5. Local LAN
  LanSegmentModel localLan = buildLan(s, local, separator);

  // 6. Local access link
  const AccessSide localSide = readAccessSide(s, local, p, otherCalls, p.localMtu, separator);
  p.localVoicePacketBytes = localSide.voicePacketBytes;
  p.localVoiceSerializationDelay = localSide.voiceSerializationDelay;
  p.localDataSerializationDelay = localSide.dataSerializationDelay;
  p.localAccessOccupancy = localSide.occupancy;
  AccessSegmentModel localAccess = buildAccess(s, local, localSide);

  // 7. Fixed delay
  p.coreDelayMs = strictNumber(s, &Scenario::coreDelayMs, separator);
  // The fixed delay uses the strict reading of the core delay. Step 13 reads the same text again
  // by the leading-number rule.
  p.fixedDelay = p.coreDelayMs + p.localVoiceSerializationDelay;
  requireDelayInRange(p.fixedDelay, s, &Scenario::coreDelayMs);

  // 8. Core loss
  p.coreLossProbability = leadingNumber(s, &Scenario::coreLossPct) / 100;

  // 9. Remote access link
  const AccessSide remoteSide = readAccessSide(s, remote, p, otherCalls, p.remoteMtu, separator);
  p.remoteVoicePacketBytes = remoteSide.voicePacketBytes;
  p.remoteVoiceSerializationDelay = remoteSide.voiceSerializationDelay;
  p.remoteDataSerializationDelay = remoteSide.dataSerializationDelay;
  p.remoteAccessOccupancy = remoteSide.occupancy;
  AccessSegmentModel remoteAccess = buildAccess(s, remote, remoteSide);

  // 10. Remote LAN
  LanSegmentModel remoteLan = buildLan(s, remote, separator);

  // 11. Route flaps; the first draw puts the first flap at a random phase.
  const double perSecond = packetsPerSecond(p.packetInterval);
  // The interval in seconds becomes a count of packets at the run's packet interval, and may end
  // up fractional or negative.
  p.flapInterval = perSecond * leadingNumber(s, &Scenario::routeFlapIntervalS);
  requireFinite(p.flapInterval, s, &Scenario::routeFlapIntervalS);
  p.flapStep = selectedEntry(s, &Scenario::routeFlapStep, kRouteFlapSizes).value;
  const double u1 = static_cast<double>(random.draw());
  // The counter starts at 100 plus a random share of the interval. For example, a draw of 0.25
  // with a 500-packet interval gives 225. With an interval below 100, the loop's counter already
  // exceeds it at the first packet, so the first flap happens there.
  p.initialFlapCounter = 100 + std::floor(u1 * p.flapInterval);

  // 12. Link failures, phased by the second draw.
  p.failureInterval = perSecond * leadingNumber(s, &Scenario::linkFailureIntervalS);
  requireFinite(p.failureInterval, s, &Scenario::linkFailureIntervalS);
  const double failureMs =
      selectedEntry(s, &Scenario::linkFailureDuration, kLinkFailureDurations).value;
  // The outage in whole packets: 1000 ms at a 20 ms interval gives 50 packets.
  p.outageLength = std::floor(failureMs / p.packetInterval.count());
  const double u2 = static_cast<double>(random.draw());
  p.initialFailureCounter = 100 + std::floor(u2 * p.failureInterval);

  // 13. Nominal delay: the leading-number reading of the base delay.
  p.nominalDelay = leadingNumber(s, &Scenario::coreDelayMs) + p.localVoiceSerializationDelay +
                   p.remoteVoiceSerializationDelay + p.codecDelay;
  requireDelayInRange(p.nominalDelay, s, &Scenario::coreDelayMs);

  // 14. Packet count. Only a zoom of 0 gives a length that is not finite.
  p.packetCount = packetCount(length, p.packetInterval);
  if (!std::isfinite(p.packetCount)) {
    // The zoom is a number rather than a text setting, so its value is formatted for the message.
    stop(RunErrorKind::kOverflow, &Scenario::zoom, std::to_string(s.zoom));
  }

  // 15. Core jitter
  p.coreJitterAmplitude = leadingNumber(s, &Scenario::coreJitterMs);
  requireDelayInRange(p.coreJitterAmplitude, s, &Scenario::coreJitterMs);

  // The core model gets only the derived values; the counters start where steps 11 and 12 placed
  // them.
  CoreNetworkModel::Config core;
  core.lossProbability = p.coreLossProbability;
  core.jitterAmplitudeMs = p.coreJitterAmplitude;
  core.flapIntervalPackets = p.flapInterval;
  core.flapStepMs = p.flapStep;
  core.initialFlapCounter = p.initialFlapCounter;
  core.failureIntervalPackets = p.failureInterval;
  core.outagePackets = p.outageLength;
  core.initialFailureCounter = p.initialFailureCounter;
  return RunSetUp{p, localLan, localAccess, CoreNetworkModel(core), remoteAccess, remoteLan};
}

}  // namespace

// Sizes up to kNoJitterBuffer mean no buffer. Then the early and late thresholds are set to 5000
// and no buffer delay is added. A 60 ms buffer gives thresholds of 30 and a delay of 60.
void setJitterBufferSize(RunParameters& p, double bufferSizeMs) {
  p.bufferSize = bufferSizeMs;
  if (p.bufferSize > kNoJitterBuffer) {
    p.earlyThreshold = p.bufferSize / 2;
    p.jitterBufferDelay = p.bufferSize;
  } else {
    p.earlyThreshold = 5000;
    p.jitterBufferDelay = 0;
  }
  p.lateThreshold = p.earlyThreshold;
}

// This lookup never stops the run. An unusable selection falls back to the classic interval, and
// setUpRun stops on that selection itself.
Milliseconds packetIntervalOf(const Scenario& scenario) {
  const std::optional<std::size_t> selected = scenario.packetInterval.selected;
  return selected && *selected < kPacketIntervals.size()
             ? Milliseconds(kPacketIntervals[*selected].value)
             : kClassicPacketInterval;
}

const VoiceHeaderRow* voiceHeaderOf(const Scenario& scenario) {
  const std::optional<std::size_t> selected = scenario.voiceHeader.selected;
  return selected && *selected < kVoiceHeaderTable.size() ? &kVoiceHeaderTable[*selected] : nullptr;
}

// With the codec's own size, the IP size is the payload at the interval plus the header bytes;
// otherwise it is the codec's classic payload size. Both access sides start at this size.
void setVoicePacketSize(RunParameters& p, const CodecRow& codec, VoicePacketSize size,
                        const VoiceHeaderRow& header) {
  p.codecOwnPacketSize = size == VoicePacketSize::kCodecOwn;
  p.voicePacketBytes =
      p.codecOwnPacketSize ? p.voicePayloadBytes + header.bytes : codec.payloadBytes;
  p.localVoicePacketBytes = p.voicePacketBytes;
  p.remoteVoicePacketBytes = p.voicePacketBytes;
}

void setCodec(RunParameters& p, const CodecRow& codec, Milliseconds packetInterval) {
  p.codecIe = codec.ie;
  p.codecBpl = codec.bpl;
  // Packetisation is part of the codec's delay: a longer packet waits longer.
  p.codecDelay = codec.delayMs - codec.frameMs + packetInterval.count();
  p.codecG113Ie = codec.g113Ie;
  p.codecG113Bpl = codec.g113Bpl;
  p.voicePacketBytes = codec.payloadBytes;
  p.voicePayloadBytes = codec.payloadBytesAt(packetInterval.count());
  p.localVoicePacketBytes = p.voicePacketBytes;
  p.remoteVoicePacketBytes = p.voicePacketBytes;
  // Starts at the classic size, so a later setVoicePacketSize alone decides whether the codec's
  // own size applies.
  p.codecOwnPacketSize = false;
  p.packetInterval = packetInterval;
}

template <typename Random>
RunSetUp setUpRun(const Scenario& s, CallLength length, Random& random, const CreateLog& createLog,
                  char decimalSeparator) {
  RunParameters p;

  // 1. Jitter buffer
  setJitterBufferSize(p, selectedEntry(s, &Scenario::jitterBuffer, kJitterBufferSizes).value);

  // 2. Codec, at the packet interval; the voice packet's size and headers.
  const CodecRow& codec = selectedCodec(s);
  const double intervalMs = selectedEntry(s, &Scenario::packetInterval, kPacketIntervals).value;
  setCodec(p, codec, Milliseconds(intervalMs));
  const auto size = static_cast<VoicePacketSize>(
      selectedEntry(s, &Scenario::voicePacketSize, kVoicePacketSizes).value);
  // The result is unused. The call only stops the run on an unusable header selection, so
  // voiceHeaderOf cannot return nullptr on the next line.
  selectedEntry(s, &Scenario::voiceHeader, kVoiceHeaders);
  setVoicePacketSize(p, codec, size, *voiceHeaderOf(s));

  // 3. The packet log, emptied before any other setting is read.
  createLog();
  return setUpAfterLogCreated(s, length, random, p, decimalSeparator);
}

// Set-up is compiled for these two random sources only.
template RunSetUp setUpRun<RandomSource>(const Scenario&, CallLength, RandomSource&,
                                         const CreateLog&, char);
template RunSetUp setUpRun<DrawSource>(const Scenario&, CallLength, DrawSource&, const CreateLog&,
                                       char);

}  // namespace linkwright
