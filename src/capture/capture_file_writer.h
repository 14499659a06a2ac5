#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "base/partial_files.h"
#include "engine/packet_observer.h"
#include "engine/run_parameters.h"
#include "scenario/codec_table.h"

struct pcap;
struct pcap_dumper;

namespace linkwright {

// --pcap: the simulated call as the far endpoint's network interface sees it,
// one RTP stream a run, the runs one after another in time. Each packet that
// was not lost is an Ethernet, IPv4, UDP and RTP packet stamped (in
// nanoseconds, from a fixed start) at its send time plus its network delay,
// discarded ones included. Written beside `path` and renamed into place by
// commit(); without commit (a run stopped) the file is not made. Every
// failure throws RunError of kind kFileError naming the path.
class CaptureFileWriter final : public PacketObserver {
 public:
  // The sender's address and the receiver's, from the documentation ranges.
  static constexpr std::uint32_t kSenderAddress = 0xC000020A;    // 192.0.2.10
  static constexpr std::uint32_t kReceiverAddress = 0xC6336414;  // 198.51.100.20
  static constexpr std::uint16_t kReceiverPort = 5004;
  // Run k's SSRC is kFirstSsrc + k - 1, its source port kFirstSourcePort + 2 (k - 1)
  // (cycling through the even ports above it).
  static constexpr std::uint32_t kFirstSsrc = 0x4C570001;
  static constexpr std::uint16_t kFirstSourcePort = 16384;
  static constexpr std::uint16_t kFirstSequence = 65000;  // so that a short run wraps
  // 2026-01-01T00:00:00Z: the first run's first packet is sent then; each
  // next run's on a whole second one to two seconds after the last packet
  // before it.
  static constexpr std::int64_t kStartSeconds = 1'767'225'600;

  // codec: the scenario's, which sets the payload type, size and clock.
  CaptureFileWriter(std::string path, const CodecRow& codec);
  ~CaptureFileWriter() override;

  CaptureFileWriter(const CaptureFileWriter&) = delete;
  CaptureFileWriter& operator=(const CaptureFileWriter&) = delete;

  // The number (from 1) of the run whose packets come next.
  void setRun(std::int64_t run) { run_ = run; }
  void runStarts(const RunParameters& parameters) override;
  void observe(const PacketOutcome& packet, double runningR) override;
  // Writes what is held, makes the file durable and renames it into place.
  void commit();

 private:
  struct Pending {
    std::int64_t arrivalNs = 0;
    std::int64_t run = 0;
    std::int64_t index = 0;
    friend bool operator>(const Pending& a, const Pending& b) {
      if (a.arrivalNs != b.arrivalNs) return a.arrivalNs > b.arrivalNs;
      return a.run != b.run ? a.run > b.run : a.index > b.index;
    }
  };

  void writeUpTo(std::int64_t sendNs);
  void writePacket(const Pending& packet);
  void closeQuietly();
  [[noreturn]] void fail(int errorNumber);
  [[noreturn]] void fail(const std::string& reason);

  std::string path_;
  std::string temporaryPath_;
  PartialFileMark mark_;       // temporaryPath_, for an interrupt
  int fd_ = -1;                // the temporary file, made durable through it
  std::FILE* file_ = nullptr;  // a duplicate of fd_ that libpcap writes to
  ::pcap* dead_ = nullptr;     // the link type and precision the file declares
  ::pcap_dumper* dumper_ = nullptr;
  int payloadType_ = 0;
  std::size_t payloadBytes_ = 160;
  std::int64_t rtpClockHz_ = 8000;
  std::uint8_t fillByte_ = 0;
  std::int64_t run_ = 1;
  std::int64_t intervalNs_ = 20'000'000;
  std::int64_t runStartNs_ = 0;
  std::int64_t nextRunStartNs_ = 0;
  std::int64_t lastArrivalNs_ = 0;
  std::uint16_t ipIdentification_ = 0;
  // Packets wait here until no later-sent packet can arrive before them, so
  // the file is in arrival order as a capture is.
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending_;
  std::vector<std::uint8_t> frame_;
};

}  // namespace linkwright
