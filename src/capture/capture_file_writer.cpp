#include "capture/capture_file_writer.h"

#include <fcntl.h>
#include <pcap/pcap.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>

#include "engine/run_error.h"

namespace linkwright {

namespace {

constexpr std::size_t kEthernetBytes = 14;
constexpr std::size_t kIpv4Bytes = 20;
constexpr std::size_t kUdpBytes = 8;
constexpr std::size_t kRtpBytes = 12;
constexpr std::size_t kHeaderBytes = kEthernetBytes + kIpv4Bytes + kUdpBytes + kRtpBytes;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// The latest time a pcap record's 32-bit seconds can hold.
constexpr std::int64_t kLatestNs = std::int64_t{0xFFFFFFFF} * kNsPerSecond;

void put16(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 8);
  p[1] = static_cast<std::uint8_t>(value);
}

void put32(std::uint8_t* p, std::uint32_t value) {
  put16(p, value >> 16);
  put16(p + 2, value & 0xFFFF);
}

std::uint16_t ipv4Checksum(const std::uint8_t* header) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < kIpv4Bytes; i += 2)
    sum += (std::uint32_t{header[i]} << 8) | header[i + 1];
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

}  // namespace

CaptureFileWriter::CaptureFileWriter(std::string path, const CodecRow& codec)
    : path_(std::move(path)) {
  payloadType_ = codec.payloadType;
  payloadBytes_ = static_cast<std::size_t>(codec.wirePayloadBytes());
  rtpClockHz_ = codec.rtpClockHz;
  // Silence, as the coder would send it: mu-law's is 0xFF.
  fillByte_ = codec.encoding() == "PCMU" ? 0xFF : 0x00;
  nextRunStartNs_ = kStartSeconds * kNsPerSecond;

  // A name of our own beside the target, so the rename stays on one file system.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporaryPath_ = path_ + ".part" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (const int error = mark_.mark(temporaryPath_); error != 0) {
      temporaryPath_.clear();
      fail(error);
    }
    fd_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
      const int error = errno;
      temporaryPath_.clear();  // not ours
      mark_.release();
      fail(error);
    }
  }
  const int copy = ::dup(fd_);
  if (copy < 0) fail(errno);
  file_ = ::fdopen(copy, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    ::close(copy);
    fail(error);
  }
  dead_ = pcap_open_dead_with_tstamp_precision(DLT_EN10MB, 65535, PCAP_TSTAMP_PRECISION_NANO);
  if (dead_ == nullptr) fail("libpcap cannot describe the file");
  dumper_ = pcap_dump_fopen(dead_, file_);
  if (dumper_ == nullptr) fail(pcap_geterr(dead_));
  file_ = nullptr;  // the dumper owns it now

  // Everything but what changes from packet to packet.
  frame_.assign(kHeaderBytes + payloadBytes_, fillByte_);
  std::uint8_t* f = frame_.data();
  const std::uint8_t receiverMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
  const std::uint8_t senderMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
  std::copy(receiverMac, receiverMac + 6, f);
  std::copy(senderMac, senderMac + 6, f + 6);
  put16(f + 12, 0x0800);
  std::uint8_t* ip = f + kEthernetBytes;
  ip[0] = 0x45;
  ip[1] = 0xB8;  // DSCP EF, as voice is marked
  put16(ip + 2, static_cast<std::uint32_t>(kIpv4Bytes + kUdpBytes + kRtpBytes + payloadBytes_));
  put16(ip + 6, 0x4000);  // don't fragment
  ip[8] = 64;
  ip[9] = 17;
  put32(ip + 12, kSenderAddress);
  put32(ip + 16, kReceiverAddress);
  std::uint8_t* udp = ip + kIpv4Bytes;
  put16(udp + 2, kReceiverPort);
  put16(udp + 4, static_cast<std::uint32_t>(kUdpBytes + kRtpBytes + payloadBytes_));
  // The UDP checksum stays 0: none, as IPv4 allows.
  std::uint8_t* rtp = udp + kUdpBytes;
  rtp[0] = 0x80;
}

CaptureFileWriter::~CaptureFileWriter() {
  closeQuietly();
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  mark_.release();
}

void CaptureFileWriter::closeQuietly() {
  if (dumper_ != nullptr) pcap_dump_close(std::exchange(dumper_, nullptr));
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
  if (dead_ != nullptr) pcap_close(std::exchange(dead_, nullptr));
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void CaptureFileWriter::runStarts(const RunParameters& parameters) {
  runStartNs_ = nextRunStartNs_;
  lastArrivalNs_ = runStartNs_;
  intervalNs_ = std::llround(parameters.packetInterval * 1e6);
}

void CaptureFileWriter::observe(const PacketOutcome& packet, double /*runningR*/) {
  const std::int64_t sendNs = runStartNs_ + (packet.index - 1) * intervalNs_;
  writeUpTo(sendNs);
  // The next run is sent from the second after this one's last packet.
  std::int64_t endNs = sendNs;
  if (!packet.lost()) {
    const double arrivalNs = static_cast<double>(sendNs) + packet.networkDelay * 1e6;
    if (!(arrivalNs >= 0 && arrivalNs <= static_cast<double>(kLatestNs))) {
      fail("a packet's network delay of " + std::to_string(packet.networkDelay) +
           " ms is beyond what a capture can time");
    }
    const std::int64_t arrival = sendNs + std::llround(packet.networkDelay * 1e6);
    pending_.push(Pending{arrival, run_, packet.index});
    endNs = std::max(endNs, arrival);
  }
  lastArrivalNs_ = std::max(lastArrivalNs_, endNs);
  nextRunStartNs_ = (lastArrivalNs_ / kNsPerSecond + 2) * kNsPerSecond;
}

void CaptureFileWriter::writeUpTo(std::int64_t sendNs) {
  while (!pending_.empty() && pending_.top().arrivalNs <= sendNs) {
    writePacket(pending_.top());
    pending_.pop();
  }
}

void CaptureFileWriter::writePacket(const Pending& packet) {
  const auto runIndex = static_cast<std::uint64_t>(packet.run - 1);
  const auto packetIndex = static_cast<std::uint64_t>(packet.index - 1);
  std::uint8_t* ip = frame_.data() + kEthernetBytes;
  put16(ip + 4, ipIdentification_++);
  put16(ip + 10, 0);
  put16(ip + 10, ipv4Checksum(ip));
  std::uint8_t* udp = ip + kIpv4Bytes;
  put16(udp, static_cast<std::uint32_t>(kFirstSourcePort + 2 * (runIndex % 8192)));
  std::uint8_t* rtp = udp + kUdpBytes;
  rtp[1] = static_cast<std::uint8_t>(payloadType_);
  put16(rtp + 2, static_cast<std::uint32_t>((kFirstSequence + packetIndex) & 0xFFFF));
  const auto samples = static_cast<std::uint64_t>(intervalNs_ * rtpClockHz_ / kNsPerSecond);
  put32(rtp + 4, static_cast<std::uint32_t>(samples * packetIndex));
  put32(rtp + 8, static_cast<std::uint32_t>(kFirstSsrc + runIndex));

  pcap_pkthdr header{};
  header.ts.tv_sec = static_cast<time_t>(packet.arrivalNs / kNsPerSecond);
  header.ts.tv_usec = static_cast<suseconds_t>(packet.arrivalNs % kNsPerSecond);
  header.caplen = static_cast<bpf_u_int32>(frame_.size());
  header.len = header.caplen;
  pcap_dump(reinterpret_cast<u_char*>(dumper_), &header, frame_.data());
  if (std::ferror(pcap_dump_file(dumper_)) != 0) fail(errno != 0 ? errno : EIO);
}

void CaptureFileWriter::commit() {
  if (dumper_ == nullptr) return;
  writeUpTo(kLatestNs);
  if (pcap_dump_flush(dumper_) != 0 || std::ferror(pcap_dump_file(dumper_)) != 0) {
    fail(errno != 0 ? errno : EIO);
  }
  if (::fsync(fd_) != 0) fail(errno);
  pcap_dump_close(std::exchange(dumper_, nullptr));
  pcap_close(std::exchange(dead_, nullptr));
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) fail(errno);
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) fail(errno);
  mark_.release();
  temporaryPath_.clear();
}

void CaptureFileWriter::fail(int errorNumber) {
  fail(std::generic_category().message(errorNumber));
}

void CaptureFileWriter::fail(const std::string& reason) {
  closeQuietly();
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  mark_.release();
  temporaryPath_.clear();
  throw RunError(RunErrorKind::kFileError, "", path_, reason);
}

}  // namespace linkwright
