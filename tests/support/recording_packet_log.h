#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_error.h"
#include "output/packet_log.h"

namespace linkwright::testing {

// A packet log in memory: records create and close in order, keeps the lines
// of the last create, and can be told to fail like a file would.
class RecordingPacketLog : public PacketLog {
 public:
  struct Line {
    double loggedDelayMs = 0;
    std::string flag;
  };

  void create() override {
    events.push_back("create");
    if (failOnCreate) throw fileError();
    lines.clear();
  }
  void writePacket(double loggedDelayMs, std::string_view flag) override {
    if (failOnWrite && lines.size() == *failOnWrite) throw fileError();
    lines.push_back({loggedDelayMs, std::string(flag)});
  }
  void close() override {
    events.push_back("close");
    if (failOnClose) throw fileError();
  }

  bool failOnCreate = false;
  bool failOnClose = false;
  std::optional<std::size_t> failOnWrite;  // fails when this many lines are written

  std::vector<std::string> events;  // "create" and "close", in order
  std::vector<Line> lines;

 private:
  static RunError fileError() {
    return RunError(RunErrorKind::kFileError, "", "logfile.dat", "disk full");
  }
};

}  // namespace linkwright::testing
