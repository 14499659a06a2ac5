#pragma once

#include "engine/packet_timing.h"

namespace linkwright {

// The jitter buffer size that stands for no jitter buffer.
inline constexpr double kNoJitterBuffer = 1;

// The constants of one run, derived from a Scenario by setUpRun.
// Delays in ms, link rates in kbit/s, counts and intervals in packets of
// packetInterval.
struct RunParameters {
  // Endpoint
  double bufferSize = 0;  // kNoJitterBuffer means none
  double earlyThreshold = 0;
  double lateThreshold = 0;
  double jitterBufferDelay = 0;
  double codecIe = 0;
  double codecBpl = 0;
  double codecDelay = 0;
  double codecG113Ie = 0;  // the standard rating's Ie and Bpl of the codec
  double codecG113Bpl = 0;

  // Packet constants
  // The voice packet: IP bytes (the classic 256, or the codec's payload and
  // its headers), the codec's payload at the interval, and the bytes each
  // access link serializes (framing included at the codec's own size).
  double voicePacketBytes = 256;
  double voicePayloadBytes = 160;
  double localVoicePacketBytes = 256;
  double remoteVoicePacketBytes = 256;
  bool codecOwnPacketSize = false;
  Milliseconds packetInterval = kClassicPacketInterval;  // the voice one packet carries

  // Access links
  double localMtu = 1500;
  double remoteMtu = 1500;
  double localVoiceSerializationDelay = 0;
  double localDataSerializationDelay = 0;
  double remoteVoiceSerializationDelay = 0;
  double remoteDataSerializationDelay = 0;
  double localAccessOccupancy = 0;
  double remoteAccessOccupancy = 0;

  // LANs
  bool localDuplexMismatch = false;
  bool remoteDuplexMismatch = false;

  // Core network
  double coreDelayMs = 0;  // the core delay setting; fixedDelay adds the local serialization
  double fixedDelay = 0;
  double nominalDelay = 0;
  double coreLossProbability = 0;
  double coreJitterAmplitude = 0;
  double flapInterval = 0;  // packets, may be fractional or negative
  double flapStep = 0;
  double initialFlapCounter = 0;
  double failureInterval = 0;  // packets, may be fractional or negative
  double outageLength = 0;
  double initialFailureCounter = 0;

  double packetCount = 0;  // packets 1 .. floor(packetCount) are simulated
};

}  // namespace linkwright
