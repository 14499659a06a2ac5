#pragma once

#include <string_view>

namespace linkwright {

// Where a run writes one line per packet. The file implementation is
// PacketLogFile; tests and benchmarks use their own.
class PacketLog {
 public:
  virtual ~PacketLog() = default;
  // Creates or truncates the log; called once per run by set-up.
  virtual void create() = 0;
  // One packet's line: its logged delay in ms and its flag ("L", "D" or "").
  virtual void writePacket(double loggedDelayMs, std::string_view flag) = 0;
  // Closes the log; the last step of a run, also of one that stopped.
  virtual void close() = 0;
};

}  // namespace linkwright
