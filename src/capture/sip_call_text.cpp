/*
 * Builds the text of each SIP message in one call, from the caller's INVITE to the callee's 200 OK
 * for the BYE. Every field is derived from the SipCall, so the same call and step always give the
 * same text. Headers that must agree across messages match by construction: the From and To tags,
 * the Call-ID, and one branch for each transaction. The INVITE and its 200 OK carry SDP bodies,
 * and Content-Length counts the body's bytes.
 */
#include "capture/sip_call_text.h"

#include "base/shortest_number_text.h"

namespace linkwright {

namespace {

// With caller true this is the offer, using the caller's address and RTP port and marked sendonly;
// with caller false it is the answer, using the callee's and marked recvonly. The tag serves as
// the o= session id, with version 1.
std::string sessionDescription(const SipCall& call, bool caller) {
  const std::string& address = caller ? call.callerAddress : call.calleeAddress;
  const std::string type = std::to_string(call.payloadType);
  return "v=0\r\n"
         "o=- " +
         call.tag + " 1 IN IP4 " + address +
         "\r\n"
         "s=-\r\n"
         "c=IN IP4 " +
         address +
         "\r\n"
         "t=0 0\r\n"
         "m=audio " +
         std::to_string(caller ? call.callerRtpPort : call.calleeRtpPort) + " RTP/AVP " + type +
         "\r\n"
         "a=rtpmap:" +
         type + " " + call.encoding + "/" + std::to_string(call.clockHz) +
         "\r\n"
         "a=ptime:" +
         shortestNumberText(call.packetIntervalMs) + "\r\n" +
         (caller ? "a=sendonly\r\n" : "a=recvonly\r\n");
}

}  // namespace

std::string sipMessageText(const SipCall& call, SipStep step) {
  const std::string port = std::to_string(call.sipPort);
  const std::string caller = "sip:caller@" + call.callerAddress;
  const std::string callee = "sip:callee@" + call.calleeAddress;
  // The INVITE's transaction (with its ACK for a 2xx answer is a new one) and the BYE's.
  const bool byeTransaction = step == SipStep::kBye || step == SipStep::kByeOk;
  // With tag "abc", the INVITE, the 100 and the 200 share "z9hG4bK-abc-invite", the ACK gets
  // "-ack", and the BYE and its 200 share "-bye".
  const std::string branch = "z9hG4bK-" + call.tag +
                             (byeTransaction          ? "-bye"
                              : step == SipStep::kAck ? "-ack"
                                                      : "-invite");
  std::string requestLine;
  std::string method;
  // The ACK reuses the INVITE's CSeq number 1, while the BYE and its answer take 2.
  int sequence = 1;
  switch (step) {
    case SipStep::kInvite:
      requestLine = "INVITE " + callee + " SIP/2.0";
      method = "INVITE";
      break;
    case SipStep::kTrying:
      requestLine = "SIP/2.0 100 Trying";
      method = "INVITE";
      break;
    case SipStep::kInviteOk:
      requestLine = "SIP/2.0 200 OK";
      method = "INVITE";
      break;
    case SipStep::kAck:
      // The ACK and the BYE go to the URI and port that the 200 OK's Contact gave.
      requestLine = "ACK " + callee + ":" + port + " SIP/2.0";
      method = "ACK";
      break;
    case SipStep::kBye:
      requestLine = "BYE " + callee + ":" + port + " SIP/2.0";
      method = "BYE";
      sequence = 2;
      break;
    case SipStep::kByeOk:
      requestLine = "SIP/2.0 200 OK";
      method = "BYE";
      sequence = 2;
      break;
  }
  const bool withSdp = step == SipStep::kInvite || step == SipStep::kInviteOk;
  const std::string body = withSdp ? sessionDescription(call, step == SipStep::kInvite) : "";
  // The callee's tag is on every message once it has answered.
  const std::string toTag =
      step == SipStep::kInvite || step == SipStep::kTrying ? "" : ";tag=" + call.tag + "-callee";
  std::string text = requestLine + "\r\n";
  // Via always names the caller, because the responses repeat the Via of the caller's request.
  text += "Via: SIP/2.0/UDP " + call.callerAddress + ":" + port + ";branch=" + branch + "\r\n";
  // Only the requests carry Max-Forwards.
  if (callerSends(step)) text += "Max-Forwards: 70\r\n";
  text += "From: <" + caller + ">;tag=" + call.tag + "-caller\r\n";
  text += "To: <" + callee + ">" + toTag + "\r\n";
  text += "Call-ID: " + call.callId + "\r\n";
  text += "CSeq: " + std::to_string(sequence) + " " + method + "\r\n";
  if (step == SipStep::kInvite) text += "Contact: <" + caller + ":" + port + ">\r\n";
  if (step == SipStep::kInviteOk) text += "Contact: <" + callee + ":" + port + ">\r\n";
  if (withSdp) text += "Content-Type: application/sdp\r\n";
  // Without SDP the length is 0; the empty line that follows ends the headers.
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return text + body;
}

}  // namespace linkwright
