/*
 * Builds the text of every SIP message of one call from a SipCall with sipMessageText and checks
 * it. The INVITE and the BYE are compared whole; for every SipStep the test checks the first line,
 * the CSeq, which side sends it, the Content-Length, and any SDP read back with sdpMediaOfSip.
 * Only the INVITE and the 200 OK that answers it carry SDP.
 */
#include "capture/sip_call_text.h"

#include <gtest/gtest.h>

#include <string>

#include "capture/sdp_media.h"

namespace linkwright {
namespace {

// Payload type 18 at 8000 Hz in 20 ms packets; the tests below expect these values in the SDP, and
// callId and tag appear verbatim in the headers.
SipCall g729Call() {
  SipCall call;
  call.callerAddress = "192.0.2.10";
  call.calleeAddress = "198.51.100.20";
  call.callerRtpPort = 16386;
  call.calleeRtpPort = 5004;
  call.callId = "4c570002@192.0.2.10";
  call.tag = "4c570002";
  call.payloadType = 18;
  call.encoding = "G729";
  call.clockHz = 8000;
  call.packetIntervalMs = 20;
  return call;
}

TEST(SipCallText, TheInviteOffersTheCallersStream) {
  // The branch starts with the RFC 3261 cookie z9hG4bK, and the From and To tags add -caller and
  // -callee to call.tag. The nine SDP lines with their CRLFs come to 145 bytes, the Content-Length
  // given, and the m= line offers the caller's RTP port.
  EXPECT_EQ(sipMessageText(g729Call(), SipStep::kInvite),
            "INVITE sip:callee@198.51.100.20 SIP/2.0\r\n"
            "Via: SIP/2.0/UDP 192.0.2.10:5060;branch=z9hG4bK-4c570002-invite\r\n"
            "Max-Forwards: 70\r\n"
            "From: <sip:caller@192.0.2.10>;tag=4c570002-caller\r\n"
            "To: <sip:callee@198.51.100.20>\r\n"
            "Call-ID: 4c570002@192.0.2.10\r\n"
            "CSeq: 1 INVITE\r\n"
            "Contact: <sip:caller@192.0.2.10:5060>\r\n"
            "Content-Type: application/sdp\r\n"
            "Content-Length: 145\r\n"
            "\r\n"
            "v=0\r\n"
            "o=- 4c570002 1 IN IP4 192.0.2.10\r\n"
            "s=-\r\n"
            "c=IN IP4 192.0.2.10\r\n"
            "t=0 0\r\n"
            "m=audio 16386 RTP/AVP 18\r\n"
            "a=rtpmap:18 G729/8000\r\n"
            "a=ptime:20\r\n"
            "a=sendonly\r\n");
}

TEST(SipCallText, TheByeEndsTheDialogTheAnswerOpened) {
  // Unlike the INVITE, the request URI carries port 5060 and To carries the callee's tag, so both
  // ends of the dialog are named; CSeq moves on to 2.
  EXPECT_EQ(sipMessageText(g729Call(), SipStep::kBye),
            "BYE sip:callee@198.51.100.20:5060 SIP/2.0\r\n"
            "Via: SIP/2.0/UDP 192.0.2.10:5060;branch=z9hG4bK-4c570002-bye\r\n"
            "Max-Forwards: 70\r\n"
            "From: <sip:caller@192.0.2.10>;tag=4c570002-caller\r\n"
            "To: <sip:callee@198.51.100.20>;tag=4c570002-callee\r\n"
            "Call-ID: 4c570002@192.0.2.10\r\n"
            "CSeq: 2 BYE\r\n"
            "Content-Length: 0\r\n"
            "\r\n");
}

// Each message's first line, its CSeq and whether it carries a session.
TEST(SipCallText, EveryStepHasItsLineAndTransaction) {
  struct Case {
    SipStep step;
    std::string firstLine;
    std::string cseq;
    bool caller;
    std::string sdpPort;  // the m= port, empty without a session
  };
  // The 200 OK to the INVITE answers with the callee's port 5004. ACK keeps the INVITE's sequence
  // number 1, while BYE and its OK use 2.
  const Case cases[] = {
      {SipStep::kInvite, "INVITE sip:callee@198.51.100.20 SIP/2.0", "1 INVITE", true, "16386"},
      {SipStep::kTrying, "SIP/2.0 100 Trying", "1 INVITE", false, ""},
      {SipStep::kInviteOk, "SIP/2.0 200 OK", "1 INVITE", false, "5004"},
      {SipStep::kAck, "ACK sip:callee@198.51.100.20:5060 SIP/2.0", "1 ACK", true, ""},
      {SipStep::kBye, "BYE sip:callee@198.51.100.20:5060 SIP/2.0", "2 BYE", true, ""},
      {SipStep::kByeOk, "SIP/2.0 200 OK", "2 BYE", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine + " " + c.cseq);
    const std::string text = sipMessageText(g729Call(), c.step);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.firstLine);
    EXPECT_NE(text.find("\r\nCSeq: " + c.cseq + "\r\n"), std::string::npos);
    EXPECT_EQ(callerSends(c.step), c.caller);
    EXPECT_TRUE(looksLikeSip(text));
    // For a message without a body, text.size() - body is 0, so the check below asks for
    // Content-Length: 0.
    const std::size_t body = text.find("\r\n\r\n") + 4;
    EXPECT_NE(text.find("Content-Length: " + std::to_string(text.size() - body) + "\r\n"),
              std::string::npos);
    const auto media = sdpMediaOfSip(text);
    if (c.sdpPort.empty()) {
      EXPECT_TRUE(media.empty());
    } else {
      ASSERT_EQ(media.size(), 1u);
      EXPECT_EQ(std::to_string(media[0].port), c.sdpPort);
      // The offer and the answer carry the same single rtpmap and ptime, both taken from the call.
      EXPECT_EQ(media[0].rtpmaps, (std::vector<SdpPayloadMap>{{18, "G729", 8000}}));
      EXPECT_EQ(media[0].ptimeMs, 20);
    }
  }
}

}  // namespace
}  // namespace linkwright
