#include "capture/capture_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <utility>

#include "capture/network_bytes.h"
#include "capture/rtcp_sender_compound.h"
#include "capture/sip_call_text.h"
#include "engine/run_error.h"

namespace linkwright {

namespace {

constexpr std::size_t kRtpBytes = 12;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerMs = 1'000'000;
// The latest time a pcap record's 32-bit seconds can hold.
constexpr std::int64_t kLatestNs = std::int64_t{0xFFFFFFFF} * kNsPerSecond;
// Written to the file in pieces of about this size.
constexpr std::size_t kFlushBytes = 1 << 18;
constexpr std::uint32_t kLinkTypeEthernet = 1;
constexpr std::uint32_t kSnapshotBytes = 65535;
// Voice as it is marked (DSCP EF), signalling as it is (CS3).
constexpr std::uint8_t kVoiceTos = 0xB8;
constexpr std::uint8_t kSignallingTos = 0x60;

// The call's timeline around its stream: the set-up before the first packet,
// the hang-up after the sender's last report.
constexpr std::int64_t kInviteBeforeNs = 400 * kNsPerMs;
constexpr std::int64_t kTryingBeforeNs = 399 * kNsPerMs;
constexpr std::int64_t kInviteOkBeforeNs = 200 * kNsPerMs;
constexpr std::int64_t kAckBeforeNs = 100 * kNsPerMs;
constexpr std::int64_t kByeAfterNs = 20 * kNsPerMs;
constexpr std::int64_t kByeOkAfterNs = 21 * kNsPerMs;

constexpr UdpHost kSender{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, CaptureFileWriter::kSenderAddress};
constexpr UdpHost kReceiver{{0x02, 0x00, 0x00, 0x00, 0x00, 0x02},
                            CaptureFileWriter::kReceiverAddress};

// pcap's own fields are in the writer's byte order; little-endian here, as
// libpcap writes them on the machines this runs on.
void appendLittle32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

void appendLittle16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

CaptureFileWriter::CaptureFileWriter(std::string path, const CodecRow& codec)
    : path_(std::move(path)), file_(path_), codec_(codec) {
  payloadBytes_ = static_cast<std::size_t>(codec.wirePayloadBytes());
  nextRunStartNs_ = kStartSeconds * kNsPerSecond;
  if (const int error = file_.open(); error != 0) fail(error);

  // The file header of a nanosecond pcap file.
  appendLittle32(buffer_, 0xA1B23C4D);
  appendLittle16(buffer_, 2);
  appendLittle16(buffer_, 4);
  appendLittle32(buffer_, 0);  // times in UTC
  appendLittle32(buffer_, 0);
  appendLittle32(buffer_, kSnapshotBytes);
  appendLittle32(buffer_, kLinkTypeEthernet);

  shapeFrame();
}

void CaptureFileWriter::shapeFrame() {
  // Silence, as the coder would send it: mu-law's is 0xFF.
  frame_.assign(kEthernetUdpHeaderBytes + kRtpBytes + payloadBytes_,
                codec_.encoding() == "PCMU" ? 0xFF : 0x00);
  frame_[kEthernetUdpHeaderBytes] = 0x80;  // RTP version 2
}

std::uint16_t CaptureFileWriter::runPort() const {
  return static_cast<std::uint16_t>(kFirstSourcePort + 2 * ((activeRun_ - 1) % 8192));
}

std::uint32_t CaptureFileWriter::runSsrc() const {
  return static_cast<std::uint32_t>(kFirstSsrc + static_cast<std::uint64_t>(activeRun_ - 1));
}

void CaptureFileWriter::runStarts(const RunParameters& parameters) {
  if (inRun_) endRun();
  inRun_ = true;
  activeRun_ = run_;
  runStartNs_ = nextRunStartNs_;
  packetIntervalMs_ = parameters.packetInterval.count();
  // The payload carries the run's interval of voice, whatever its size on the links.
  const auto payloadBytes =
      static_cast<std::size_t>(codec_.payloadBytesAt(parameters.packetInterval.count()));
  if (payloadBytes != payloadBytes_) {
    payloadBytes_ = payloadBytes;
    shapeFrame();
  }
  intervalNs_ = std::llround(parameters.packetInterval.count() * 1e6);
  samplesPerPacket_ = intervalNs_ * codec_.rtpClockHz / kNsPerSecond;
  // Far beyond any path's, and never before the send: a report stays in the
  // run it belongs to.
  fixedDelayNs_ = std::llround(std::clamp(parameters.fixedDelay, 0.0, 1e6) * 1e6);
  sent_ = 0;
  lastSendNs_ = runStartNs_;
  lastArrivalNs_ = runStartNs_;
  nextReport_ = 1;
  queueSignalling(runStartNs_ - kInviteBeforeNs, SipStep::kInvite);
  queueSignalling(runStartNs_ - kTryingBeforeNs, SipStep::kTrying);
  queueSignalling(runStartNs_ - kInviteOkBeforeNs, SipStep::kInviteOk);
  queueSignalling(runStartNs_ - kAckBeforeNs, SipStep::kAck);
  writeUpTo(runStartNs_ - 1);
}

void CaptureFileWriter::observe(const PacketOutcome& packet, double /*runningR*/) {
  const std::int64_t sendNs = runStartNs_ + (packet.index - 1) * intervalNs_;
  // Each report counts the packets whose timestamps are not past its own:
  // it goes once the packet after them is due.
  const std::int64_t ticksNow = (packet.index - 1) * samplesPerPacket_;
  while (samplesPerPacket_ > 0) {
    const std::int64_t reportTicks = nextReport_ * kReportIntervalSeconds * codec_.rtpClockHz;
    if (ticksNow <= reportTicks) break;
    const std::int64_t sentNs = runStartNs_ + nextReport_ * kReportIntervalSeconds * kNsPerSecond;
    queueReport(sentNs, sentNs + fixedDelayNs_, reportTicks / samplesPerPacket_ + 1, reportTicks,
                false);
    ++nextReport_;
  }
  writeUpTo(sendNs);
  sent_ = packet.index;
  lastSendNs_ = sendNs;
  if (!packet.lost()) {
    const double arrivalNs = static_cast<double>(sendNs) + packet.networkDelay * 1e6;
    if (!(arrivalNs >= 0 && arrivalNs <= static_cast<double>(kLatestNs))) {
      fail("a packet's network delay of " + std::to_string(packet.networkDelay) +
           " ms is beyond what a capture can time");
    }
    const std::int64_t arrival = sendNs + std::llround(packet.networkDelay * 1e6);
    pending_.push(PendingRtp{arrival, packet.index});
    lastArrivalNs_ = std::max(lastArrivalNs_, arrival);
  }
}

void CaptureFileWriter::endRun() {
  inRun_ = false;
  // The last report goes with the BYE as the stream ends: its time is the
  // last packet's, so that its RTP timestamp names that packet, and it comes
  // in behind the stream's last arrival.
  std::int64_t endNs = std::max(lastSendNs_ + fixedDelayNs_, lastArrivalNs_);
  if (sent_ > 0) queueReport(lastSendNs_, endNs, sent_, (sent_ - 1) * samplesPerPacket_, true);
  queueSignalling(endNs + kByeAfterNs, SipStep::kBye);
  queueSignalling(endNs + kByeOkAfterNs, SipStep::kByeOk);
  writeUpTo(kLatestNs);
  nextRunStartNs_ = (writtenNs_ / kNsPerSecond + 2) * kNsPerSecond;
}

void CaptureFileWriter::queueSignalling(std::int64_t atNs, SipStep step) {
  SipCall call;
  call.callerAddress = ipv4Text(kSenderAddress).data();
  call.calleeAddress = ipv4Text(kReceiverAddress).data();
  call.sipPort = kSipPort;
  call.callerRtpPort = runPort();
  call.calleeRtpPort = kReceiverPort;
  char ssrc[16];
  std::snprintf(ssrc, sizeof ssrc, "%08x", runSsrc());
  call.tag = ssrc;
  call.callId = std::string(ssrc) + "@" + call.callerAddress;
  call.payloadType = codec_.payloadType;
  call.encoding = std::string(codec_.encoding());
  call.clockHz = codec_.rtpClockHz;
  call.packetIntervalMs = packetIntervalMs_;
  const std::string text = sipMessageText(call, step);

  std::vector<std::uint8_t> frame(kEthernetUdpHeaderBytes);
  frame.insert(frame.end(), text.begin(), text.end());
  if (callerSends(step)) {
    fillEthernetUdpHeaders(frame, kSender, kSipPort, kReceiver, kSipPort, kSignallingTos,
                           senderIdentification_++);
  } else {
    fillEthernetUdpHeaders(frame, kReceiver, kSipPort, kSender, kSipPort, kSignallingTos,
                           receiverIdentification_++);
  }
  queueFrame(atNs, std::move(frame));
}

void CaptureFileWriter::queueReport(std::int64_t sentNs, std::int64_t capturedNs,
                                    std::int64_t packets, std::int64_t rtpTicks, bool bye) {
  RtcpSenderCompound report;
  report.ssrc = runSsrc();
  report.wallclockNs = sentNs;
  report.rtpTimestamp = static_cast<std::uint32_t>(rtpTicks);
  report.packetCount = static_cast<std::uint32_t>(packets);
  report.octetCount =
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(packets) * payloadBytes_);
  report.cname = std::string("sender@") + ipv4Text(kSenderAddress).data();
  report.bye = bye;
  const std::vector<std::uint8_t> payload = rtcpCompoundBytes(report);
  std::vector<std::uint8_t> frame(kEthernetUdpHeaderBytes);
  frame.insert(frame.end(), payload.begin(), payload.end());
  fillEthernetUdpHeaders(frame, kSender, static_cast<std::uint16_t>(runPort() + 1), kReceiver,
                         kReceiverPort + 1, kVoiceTos, senderIdentification_++);
  queueFrame(capturedNs, std::move(frame));
}

void CaptureFileWriter::queueFrame(std::int64_t atNs, std::vector<std::uint8_t> frame) {
  // Never before what is written already: the file stays in time order.
  atNs = std::clamp(atNs, writtenNs_, kLatestNs);
  control_.emplace(std::pair(atNs, controlOrder_++), std::move(frame));
}

void CaptureFileWriter::writeUpTo(std::int64_t ns) {
  for (;;) {
    const bool rtp = !pending_.empty() && pending_.top().arrivalNs <= ns;
    const bool control = !control_.empty() && control_.begin()->first.first <= ns;
    if (!rtp && !control) return;
    // At one time the stream's packet goes first.
    if (rtp && (!control || pending_.top().arrivalNs <= control_.begin()->first.first)) {
      writeRtp(pending_.top());
      pending_.pop();
    } else {
      writeRecord(control_.begin()->first.first, control_.begin()->second);
      control_.erase(control_.begin());
    }
  }
}

void CaptureFileWriter::writeRtp(const PendingRtp& packet) {
  const auto packetIndex = static_cast<std::uint64_t>(packet.index - 1);
  std::uint8_t* rtp = frame_.data() + kEthernetUdpHeaderBytes;
  // The marker opens the run's stream, as it opens a talkspurt.
  rtp[1] = static_cast<std::uint8_t>(codec_.payloadType | (packet.index == 1 ? 0x80 : 0));
  put16(rtp + 2, static_cast<std::uint32_t>((kFirstSequence + packetIndex) & 0xFFFF));
  put32(rtp + 4,
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(samplesPerPacket_) * packetIndex));
  put32(rtp + 8, runSsrc());
  fillEthernetUdpHeaders(frame_, kSender, runPort(), kReceiver, kReceiverPort, kVoiceTos,
                         senderIdentification_++);
  writeRecord(packet.arrivalNs, frame_);
}

void CaptureFileWriter::writeRecord(std::int64_t atNs, const std::vector<std::uint8_t>& frame) {
  appendLittle32(buffer_, static_cast<std::uint32_t>(atNs / kNsPerSecond));
  appendLittle32(buffer_, static_cast<std::uint32_t>(atNs % kNsPerSecond));
  appendLittle32(buffer_, static_cast<std::uint32_t>(frame.size()));
  appendLittle32(buffer_, static_cast<std::uint32_t>(frame.size()));
  buffer_.append(reinterpret_cast<const char*>(frame.data()), frame.size());
  writtenNs_ = atNs;
  if (buffer_.size() >= kFlushBytes) flush();
}

void CaptureFileWriter::flush() {
  if (const int error = file_.write(buffer_); error != 0) fail(error);
  buffer_.clear();
}

void CaptureFileWriter::commit() {
  if (!file_.isOpen()) return;
  if (inRun_) endRun();
  writeUpTo(kLatestNs);
  flush();
  if (const int error = file_.commit(); error != 0) fail(error);
}

void CaptureFileWriter::fail(int errorNumber) {
  fail(fileErrorReason(errorNumber));
}

void CaptureFileWriter::fail(const std::string& reason) {
  file_.discard();
  throw RunError(RunErrorKind::kFileError, "", path_, reason);
}

}  // namespace linkwright
