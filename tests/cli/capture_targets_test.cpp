// --pcap aimed at what is not a plain new file: a pipe and a device are
// written in place, a link is followed and stays a link, and a write that
// fails is status 1 with the old file kept and nothing left beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"
#include "support/device_node.h"

namespace linkwright::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kRuns{"--runs", "2", "--seed", "9", "--log", "none"};

std::vector<std::string> pcapTo(const std::string& target) {
  std::vector<std::string> args = kRuns;
  args.insert(args.end(), {"--pcap", target});
  return args;
}

// The capture the same runs write to a plain new file.
std::string plainCapture() {
  TemporaryDirectory directory;
  const CliResult result = runCli(pcapTo("call.pcap"), directory.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  return readFile(directory.path() / "call.pcap");
}

std::size_t entries(const fs::path& directory) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(directory), fs::directory_iterator{}));
}

TEST(CaptureTargets, APipeIsWrittenInPlace) {
  TemporaryDirectory directory;
  const fs::path fifo = directory.path() / "call.pcap";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader waits on its own thread, as a packet analyser reading the pipe would.
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
  });
  const CliResult result = runCli(pcapTo("call.pcap"), directory.path());
  reader.join();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(entries(directory.path()), 1u);
  EXPECT_EQ(received, plainCapture());
}

TEST(CaptureTargets, ALinkIsFollowedAndStaysALink) {
  TemporaryDirectory directory;
  fs::create_directory(directory.path() / "kept");
  writeFile(directory.path() / "kept" / "call.pcap", "the old capture\n");
  fs::create_symlink("kept/call.pcap", directory.path() / "call.pcap");
  const CliResult result = runCli(pcapTo("call.pcap"), directory.path());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(directory.path() / "call.pcap"));
  EXPECT_EQ(readFile(directory.path() / "kept" / "call.pcap"), plainCapture());
  EXPECT_EQ(entries(directory.path() / "kept"), 1u);
}

// A device of our own that is always full, as /dev/full is.
TEST(CaptureTargets, AFullDeviceIsStatusOneAndStaysADevice) {
  TemporaryDirectory directory;
  const DeviceNode device(directory.path(), "full", DeviceKind::kFull);
  if (!device.path()) GTEST_SKIP() << device.whyNot();
  const fs::path full = *device.path();
  const CliResult result = runCli(pcapTo("full"), directory.path());
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "linkwright-cli: run 1 stopped: file error: cannot write \"full\": No space left on "
            "device\n");
  struct stat status {};
  ASSERT_EQ(::stat(full.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(entries(directory.path()), 1u);
}

TEST(CaptureTargets, AWriteThatFailsKeepsTheOldCapture) {
  TemporaryDirectory directory;
  writeFile(directory.path() / "call.pcap", "the old capture\n");
  CliResult result;
  {
    const FileSizeLimit limit(4096);  // well under one run's capture
    result = runCli(pcapTo("call.pcap"), directory.path());
  }
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "linkwright-cli: run 1 stopped: file error: cannot write \"call.pcap\": File too "
            "large\n");
  EXPECT_EQ(readFile(directory.path() / "call.pcap"), "the old capture\n");
  EXPECT_EQ(entries(directory.path()), 1u);
}

}  // namespace
}  // namespace linkwright::testing
