#pragma once

#include <cstdint>
#include <string>

namespace linkwright {

// One call as its SIP messages set it up and end it: the caller sends the
// RTP stream, the callee receives it.
struct SipCall {
  std::string callerAddress;  // IPv4 as text
  std::string calleeAddress;
  std::uint16_t sipPort = 5060;
  std::uint16_t callerRtpPort = 0;
  std::uint16_t calleeRtpPort = 0;
  std::string callId;
  std::string tag;  // distinguishes this call's dialog ends and transactions
  // The media: the RTP payload type and its encoding and clock as SDP
  // writes them, and the packet interval.
  int payloadType = 0;
  std::string encoding;
  int clockHz = 8000;
  double packetIntervalMs = 20;
};

// The messages of a call in the order they are sent.
enum class SipStep { kInvite, kTrying, kInviteOk, kAck, kBye, kByeOk };

// Whether the caller sends this step (else the callee answers it).
constexpr bool callerSends(SipStep step) {
  return step == SipStep::kInvite || step == SipStep::kAck || step == SipStep::kBye;
}

// The message's text: the INVITE offers the caller's stream in SDP
// (m=audio, a=rtpmap, a=ptime, sendonly) and the 200 OK answers it with the
// callee's port (recvonly).
std::string sipMessageText(const SipCall& call, SipStep step);

}  // namespace linkwright
