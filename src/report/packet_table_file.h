#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/run_parameters.h"
#include "run/run_simulation.h"
#include "base/file_writing.h"

namespace linkwright {

// --packets: one CSV row for each packet of every run, streamed to a file:
//   run,index,fate,<the twelve delay parts>Ms,mouthToEarMs,networkDelayMs,runningR,lossStage
// fate is played, discarded or lost; a lost packet's delay cells are empty.
// lossStage is the first stage on the path that lost the packet, or
// jitterBufferEarly or jitterBufferLate for a discarded one, else empty.
// Numbers are the shortest texts that read back as the same double, with a
// point. The table is written beside the file and put in its place by close();
// every failure throws RunError of kind kFileError naming the path, and
// leaves the file as it was.
class PacketTableFile final : public PacketObserver {
 public:
  // Starts the table beside the file, with the header row.
  explicit PacketTableFile(std::string path);
  // Discards a table that was not closed.
  ~PacketTableFile() override;

  PacketTableFile(const PacketTableFile&) = delete;
  PacketTableFile& operator=(const PacketTableFile&) = delete;

  // The number (from 1) of the run whose packets come next.
  void setRun(std::int64_t run) { run_ = run; }
  void runStarts(const RunParameters& parameters) override { parameters_ = parameters; }
  void observe(const PacketOutcome& packet, double runningR) override;
  // Writes out what is buffered and puts the table in place of the file.
  void close();

 private:
  void append(std::string_view text);
  void appendNumber(double value);
  void flush();
  [[noreturn]] void fail(int errorNumber);

  std::string path_;
  FileReplacement file_;
  std::int64_t run_ = 1;
  RunParameters parameters_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
};

}  // namespace linkwright
