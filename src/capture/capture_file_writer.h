#pragma once

#include <cstdint>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "base/file_writing.h"
#include "capture/ethernet_udp_frame.h"
#include "capture/sip_call_text.h"
#include "engine/packet_observer.h"
#include "engine/run_parameters.h"
#include "scenario/codec_table.h"

namespace linkwright {

// --pcap: the simulated call as the far endpoint's network interface sees it,
// one call a run, the runs one after another in time. Each run is a SIP call
// (INVITE with SDP, 100 Trying, 200 OK, ACK; BYE and 200 OK after the
// stream) carrying one RTP stream, with the sender's RTCP sender reports
// every 5 s of the call and with its BYE. Each RTP packet that was not lost is
// stamped (in nanoseconds, from a fixed start) at its send time plus its
// network delay, discarded ones included; the signalling and the RTCP are
// written as sent, at the path's fixed delay (the last report not before
// the stream's last packet), never lost or delayed by the model. Every packet carries valid IPv4
// and UDP checksums.
//
// The file is written through FileReplacement: beside the target and
// renamed into place by commit(), a device or pipe in place; without commit
// (a run stopped) nothing new remains. Every failure throws RunError of
// kind kFileError naming the path.
class CaptureFileWriter final : public PacketObserver {
 public:
  // The sender's address and the receiver's, from the documentation ranges.
  static constexpr std::uint32_t kSenderAddress = 0xC000020A;    // 192.0.2.10
  static constexpr std::uint32_t kReceiverAddress = 0xC6336414;  // 198.51.100.20
  static constexpr std::uint16_t kReceiverPort = 5004;           // RTP; its RTCP on the next port
  static constexpr std::uint16_t kSipPort = 5060;
  // Run k's SSRC is kFirstSsrc + k - 1, its source port kFirstSourcePort + 2 (k - 1)
  // (cycling through the even ports above it), its RTCP from the port after.
  static constexpr std::uint32_t kFirstSsrc = 0x4C570001;
  static constexpr std::uint16_t kFirstSourcePort = 16384;
  static constexpr std::uint16_t kFirstSequence = 65000;  // so that a short run wraps
  // 2026-01-01T00:00:00Z: the first run's first packet is sent then; each
  // next run's on a whole second one to two seconds after the last packet
  // (the 200 OK to the BYE) before it. A call's INVITE comes 400 ms before
  // its first packet.
  static constexpr std::int64_t kStartSeconds = 1'767'225'600;
  // Sender reports go every this much of the call.
  static constexpr std::int64_t kReportIntervalSeconds = 5;

  // codec: the scenario's, which sets the payload type, size and clock.
  CaptureFileWriter(std::string path, const CodecRow& codec);
  ~CaptureFileWriter() override = default;

  CaptureFileWriter(const CaptureFileWriter&) = delete;
  CaptureFileWriter& operator=(const CaptureFileWriter&) = delete;

  // The number (from 1) of the run whose packets come next.
  void setRun(std::int64_t run) { run_ = run; }
  void runStarts(const RunParameters& parameters) override;
  void observe(const PacketOutcome& packet, double runningR) override;
  // Ends the last call, writes what is held and puts the file in place.
  void commit();

 private:
  // An RTP packet waiting for its turn in arrival order.
  struct PendingRtp {
    std::int64_t arrivalNs = 0;
    std::int64_t index = 0;  // in the run, from 1
    friend bool operator>(const PendingRtp& a, const PendingRtp& b) {
      return a.arrivalNs != b.arrivalNs ? a.arrivalNs > b.arrivalNs : a.index > b.index;
    }
  };

  void endRun();
  // frame_ as a silent RTP packet of payloadBytes_.
  void shapeFrame();
  void queueSignalling(std::int64_t atNs, SipStep step);
  // A sender report sent at sentNs (wallclock) and rtpTicks (its stream's
  // clock) counting `packets`, captured at capturedNs.
  void queueReport(std::int64_t sentNs, std::int64_t capturedNs, std::int64_t packets,
                   std::int64_t rtpTicks, bool bye);
  void queueFrame(std::int64_t atNs, std::vector<std::uint8_t> frame);
  void writeUpTo(std::int64_t ns);
  void writeRtp(const PendingRtp& packet);
  void writeRecord(std::int64_t atNs, const std::vector<std::uint8_t>& frame);
  void flush();
  std::uint16_t runPort() const;
  std::uint32_t runSsrc() const;
  [[noreturn]] void fail(int errorNumber);
  [[noreturn]] void fail(const std::string& reason);

  std::string path_;
  FileReplacement file_;
  std::string buffer_;  // records not yet written to file_
  CodecRow codec_;
  std::size_t payloadBytes_ = 160;
  std::int64_t run_ = 1;
  bool inRun_ = false;
  std::int64_t activeRun_ = 1;  // the run whose packets are being written
  std::int64_t intervalNs_ = 20'000'000;
  std::int64_t samplesPerPacket_ = 160;
  std::int64_t fixedDelayNs_ = 0;
  double packetIntervalMs_ = 20;
  std::int64_t runStartNs_ = 0;
  std::int64_t nextRunStartNs_ = 0;
  std::int64_t sent_ = 0;  // the run's packets so far
  std::int64_t lastSendNs_ = 0;
  std::int64_t lastArrivalNs_ = 0;
  std::int64_t nextReport_ = 1;  // the run's next report, in report intervals
  std::int64_t writtenNs_ = 0;   // the last record's time
  std::uint16_t senderIdentification_ = 0;
  std::uint16_t receiverIdentification_ = 0;
  // Packets wait here until no later-sent packet can arrive before them, so
  // the file is in arrival order as a capture is.
  std::priority_queue<PendingRtp, std::vector<PendingRtp>, std::greater<>> pending_;
  // SIP and RTCP frames by time, then by the order they were made.
  std::map<std::pair<std::int64_t, std::uint64_t>, std::vector<std::uint8_t>> control_;
  std::uint64_t controlOrder_ = 0;
  std::vector<std::uint8_t> frame_;
};

}  // namespace linkwright
