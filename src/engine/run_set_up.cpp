#include "engine/run_set_up.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/run_error.h"
#include "scenario/catalogue.h"
#include "scenario/codec_table.h"
#include "scenario/number_parsing.h"

namespace linkwright {

namespace {

const CatalogueEntry& selectedEntry(const ListSetting& setting, Catalogue catalogue,
                                    std::string_view controlName) {
  if (!setting.selected || *setting.selected >= catalogue.size()) {
    throw RunError(RunErrorKind::kInvalidIndex, std::string(controlName), setting.text);
  }
  return catalogue[*setting.selected];
}

double strictNumber(const std::string& text, std::string_view controlName, char separator) {
  const ParsedNumber parsed = parseStrictNumber(text, separator);
  switch (parsed.status) {
    case ParsedNumber::Status::kOk:
      return parsed.value;
    case ParsedNumber::Status::kOutOfRange:
      throw RunError(RunErrorKind::kOverflow, std::string(controlName), text);
    case ParsedNumber::Status::kNotANumber:
      break;
  }
  throw RunError(RunErrorKind::kTypeMismatch, std::string(controlName), text);
}

double leadingNumber(const std::string& text, std::string_view controlName) {
  const ParsedNumber parsed = parseLeadingNumber(text);
  if (parsed.status == ParsedNumber::Status::kOutOfRange) {
    throw RunError(RunErrorKind::kOverflow, std::string(controlName), text);
  }
  return parsed.value;
}

void requireFinite(double value, std::string_view controlName, const std::string& text) {
  if (!std::isfinite(value)) {
    throw RunError(RunErrorKind::kOverflow, std::string(controlName), text);
  }
}

void requireDelayInRange(double delayMs, std::string_view controlName, const std::string& text) {
  if (!(std::fabs(delayMs) <= kLargestDelayMs)) {
    throw RunError(RunErrorKind::kOverflow, std::string(controlName), text);
  }
}

const CodecRow& selectedCodec(const ListSetting& setting) {
  const CatalogueEntry& entry = selectedEntry(setting, kCodecs, "codectype");
  const CodecRow* codec = findCodec(entry.value);
  if (codec == nullptr) throw RunError(RunErrorKind::kInvalidIndex, "codectype", setting.text);
  return *codec;
}

LanSegmentModel buildLan(const CatalogueEntry& type, double occupancy,
                         std::string_view occupancyName, const std::string& occupancyText) {
  LanSegmentModel model(type.value, isHub(type.text), occupancy);
  requireFinite(model.congestProbability(), occupancyName, occupancyText);
  return model;
}

AccessSegmentModel buildAccess(double occupancy, bool qos, double voiceDelayMs, double dataDelayMs,
                               std::string_view occupancyName, const std::string& occupancyText) {
  // Doubles do not trap: the recovery probability's divisor is checked here.
  if (1 + occupancy == 0) {
    throw RunError(RunErrorKind::kDivisionByZero, std::string(occupancyName), occupancyText);
  }
  AccessSegmentModel model(occupancy, qos, voiceDelayMs, dataDelayMs);
  for (const double parameter :
       {model.congestProbability(), model.recoverProbability(), model.idleDelayProbability(),
        model.busyDelayProbability(), model.busyLossProbability()}) {
    requireFinite(parameter, occupancyName, occupancyText);
  }
  requireDelayInRange(model.maxQueueDelayMs(), occupancyName, occupancyText);
  return model;
}

template <typename Random>
RunSetUp setUpAfterLogCreated(const Scenario& s, const CodecRow& codec, CallLength length,
                              Random& random, RunParameters p, char separator) {
  // 4. MTUs and packet constants; the packet's size and interval are the codec's.
  p.localMtu = s.localMtu500 ? 500 : 1500;
  p.remoteMtu = s.remoteMtu500 ? 500 : 1500;
  p.voicePacketBytes = codec.payloadBytes;
  p.packetInterval = codec.frameMs;
  p.packetsPerSecond = 1000 / codec.frameMs;
  p.localDuplexMismatch = s.localLanDuplexMismatch;
  p.remoteDuplexMismatch = s.remoteLanDuplexMismatch;

  // 5. Local LAN
  const CatalogueEntry& localLanType = selectedEntry(s.localLanType, kLanTypes, "LocalLan");
  const double localLanOccupancy = strictNumber(s.localLanOccupancyPct, "LocalLanOccup", separator);
  LanSegmentModel localLan =
      buildLan(localLanType, localLanOccupancy, "LocalLanOccup", s.localLanOccupancyPct);

  // 6. Local access link
  const double localRate =
      selectedEntry(s.localAccessLinkType, kAccessLinkTypes, "LocalLink").value;
  p.localVoiceSerializationDelay = 8 * p.voicePacketBytes / localRate;
  p.localDataSerializationDelay = 8 * p.localMtu / localRate;
  const bool localQos = s.localAccessQos;
  p.localAccessOccupancy = strictNumber(s.localAccessOccupancyPct, "LocalAccOccup", separator);
  AccessSegmentModel localAccess =
      buildAccess(p.localAccessOccupancy, localQos, p.localVoiceSerializationDelay,
                  p.localDataSerializationDelay, "LocalAccOccup", s.localAccessOccupancyPct);

  // 7. Fixed delay
  p.coreDelayMs = strictNumber(s.coreDelayMs, "Base_Delay", separator);
  p.fixedDelay = p.coreDelayMs + p.localVoiceSerializationDelay;
  requireDelayInRange(p.fixedDelay, "Base_Delay", s.coreDelayMs);

  // 8. Core loss
  p.coreLossProbability = leadingNumber(s.coreLossPct, "CoreLossRate") / 100;

  // 9. Remote access link
  const double remoteRate =
      selectedEntry(s.remoteAccessLinkType, kAccessLinkTypes, "RemoteLink").value;
  p.remoteAccessOccupancy = strictNumber(s.remoteAccessOccupancyPct, "RemoteAccOccup", separator);
  const bool remoteQos = s.remoteAccessQos;
  p.remoteVoiceSerializationDelay = 8 * p.voicePacketBytes / remoteRate;
  p.remoteDataSerializationDelay = 8 * p.remoteMtu / remoteRate;
  AccessSegmentModel remoteAccess =
      buildAccess(p.remoteAccessOccupancy, remoteQos, p.remoteVoiceSerializationDelay,
                  p.remoteDataSerializationDelay, "RemoteAccOccup", s.remoteAccessOccupancyPct);

  // 10. Remote LAN
  const CatalogueEntry& remoteLanType = selectedEntry(s.remoteLanType, kLanTypes, "RemoteLAN");
  const double remoteLanOccupancy =
      strictNumber(s.remoteLanOccupancyPct, "RemoteLanOccup", separator);
  LanSegmentModel remoteLan =
      buildLan(remoteLanType, remoteLanOccupancy, "RemoteLanOccup", s.remoteLanOccupancyPct);

  // 11. Route flaps; the first draw puts the first flap at a random phase.
  p.flapInterval = p.packetsPerSecond * leadingNumber(s.routeFlapIntervalS, "routeflapinterval");
  requireFinite(p.flapInterval, "routeflapinterval", s.routeFlapIntervalS);
  p.flapStep = selectedEntry(s.routeFlapStep, kRouteFlapSizes, "routeflap").value;
  const double u1 = static_cast<double>(random.draw());
  p.initialFlapCounter = 100 + std::floor(u1 * p.flapInterval);

  // 12. Link failures, phased by the second draw.
  p.failureInterval =
      p.packetsPerSecond * leadingNumber(s.linkFailureIntervalS, "linkfailinterval");
  requireFinite(p.failureInterval, "linkfailinterval", s.linkFailureIntervalS);
  const double failureMs =
      selectedEntry(s.linkFailureDuration, kLinkFailureDurations, "linkfail").value;
  p.outageLength = std::floor(failureMs * p.packetsPerSecond / 1000);
  const double u2 = static_cast<double>(random.draw());
  p.initialFailureCounter = 100 + std::floor(u2 * p.failureInterval);

  // 13. Nominal delay: the leading-number reading of the base delay.
  p.nominalDelay = leadingNumber(s.coreDelayMs, "Base_Delay") + p.localVoiceSerializationDelay +
                   p.remoteVoiceSerializationDelay + p.codecDelay;
  requireDelayInRange(p.nominalDelay, "Base_Delay", s.coreDelayMs);

  // 14. Plot step and packet count, in single precision as the plots place packets.
  p.xStep = packetStepTwips(s.zoom);
  p.packetCount = packetCount(length, s.zoom);
  if (!std::isfinite(p.packetCount)) {
    throw RunError(RunErrorKind::kOverflow, "hscale", std::to_string(s.zoom));
  }

  // 15. Core jitter
  p.coreJitterAmplitude = leadingNumber(s.coreJitterMs, "Jitter");
  requireDelayInRange(p.coreJitterAmplitude, "Jitter", s.coreJitterMs);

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

template <typename Random>
RunSetUp setUpRun(const Scenario& s, CallLength length, Random& random, const CreateLog& createLog,
                  char decimalSeparator) {
  RunParameters p;

  // 1. Jitter buffer
  p.bufferSize = selectedEntry(s.jitterBuffer, kJitterBufferSizes, "jitterbuff").value;
  if (p.bufferSize > kNoJitterBuffer) {
    p.earlyThreshold = p.bufferSize / 2;
    p.jitterBufferDelay = p.bufferSize;
  } else {
    p.earlyThreshold = 5000;
    p.jitterBufferDelay = 0;
  }
  p.lateThreshold = p.earlyThreshold;

  // 2. Codec
  const CodecRow& codec = selectedCodec(s.codec);
  p.codecIe = codec.ie;
  p.codecBpl = codec.bpl;
  p.codecDelay = codec.delayMs;

  // 3. The packet log, emptied before any other setting is read.
  createLog();
  return setUpAfterLogCreated(s, codec, length, random, p, decimalSeparator);
}

template RunSetUp setUpRun<RandomSource>(const Scenario&, CallLength, RandomSource&,
                                         const CreateLog&, char);
template RunSetUp setUpRun<DrawSource>(const Scenario&, CallLength, DrawSource&, const CreateLog&,
                                       char);

}  // namespace linkwright
