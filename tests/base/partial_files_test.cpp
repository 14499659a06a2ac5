/*
 * Tests the interrupt cleanup of partial files. After removePartialFilesOnInterrupt, a SIGINT,
 * SIGTERM or SIGHUP removes each path still marked with a PartialFileMark and then ends the
 * process by that same signal. Each case runs in a forked child, so the signal kills only the
 * child; the parent reads the wait status and inspects the files. One case holds a
 * PartialFileMaking guard on another thread across the marked file's creation. Other cases cover
 * released marks, a FileReplacement interrupted before commit, a signal already ignored at start,
 * and a path that is too long.
 */
#include "base/partial_files.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "base/file_writing.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

// Parameterized by signal number, so each TEST_P runs once for SIGINT, once for SIGTERM and once
// for SIGHUP.
class PartialFilesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "partial_files_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Runs `body` in a child process with the handlers installed; its wait
  // status.
  static int inChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Resetting the three signals to their defaults first means an inherited disposition, such
      // as an ignored SIGHUP, cannot change what removePartialFilesOnInterrupt installs.
      for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::signal(signalNumber, SIG_DFL);
      removePartialFilesOnInterrupt();
      // When body returns, the child leaves by _exit rather than exit, so no atexit handlers or
      // static destructors copied from the parent run; exit status 0 means body returned normally.
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  fs::path dir_;
};

TEST_P(PartialFilesTest, TheSignalRemovesMarkedFilesOnlyAndEndsTheProcess) {
  const int signalNumber = GetParam();
  const std::string marked = (dir_ / "marked.part").string();
  const std::string released = (dir_ / "released.part").string();
  const int status = inChild([&] {
    PartialFileMark keep;
    PartialFileMark done;
    // Exit code 3 marks a setup failure, which the parent's WIFSIGNALED assertion reports through
    // WEXITSTATUS.
    if (keep.mark(marked) != 0 || done.mark(released) != 0) ::_exit(3);
    std::ofstream(marked) << "partial";
    std::ofstream(released) << "renamed by now";
    // release drops the mark, so this file must survive the signal like any finished output.
    done.release();
    ::raise(signalNumber);
    ::_exit(4);  // not reached: the signal ends the process
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  EXPECT_FALSE(fs::exists(marked));
  EXPECT_TRUE(fs::exists(released));
}

TEST_P(PartialFilesTest, AFileMadeWhileTheSignalIsHandledIsRemovedToo) {
  // Another thread is between marking its file and making it when the
  // signal arrives: the handler must wait for the making, not remove the
  // path before the file exists.
  const int signalNumber = GetParam();
  const std::string marked = (dir_ / "made-late.part").string();
  const std::string witness = (dir_ / "witness.txt").string();
  const int status = inChild([&] {
    PartialFileMark mark;
    if (mark.mark(marked) != 0) ::_exit(3);
    // The main thread spins on making, so the signal is raised only after the maker holds its
    // guard.
    std::atomic<bool> making{false};
    std::thread maker([&] {
      const PartialFileMaking guard;
      making = true;
      // Long enough for the handler to have run on the main thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::ofstream(witness) << "the handler waited";
      std::ofstream(marked) << "made after the signal";
    });
    while (!making) std::this_thread::yield();
    ::raise(signalNumber);
    maker.join();
    ::_exit(4);  // not reached: the signal ends the process
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  // The witness is written before the marked file. Its presence shows the process lived until the
  // maker got that far, and the marked file's absence shows it was removed after being made.
  EXPECT_TRUE(fs::exists(witness));
  EXPECT_FALSE(fs::exists(marked));
}

TEST_P(PartialFilesTest, AnInterruptedReplacementKeepsTheOldFileAndLeavesNoPart) {
  const int signalNumber = GetParam();
  const fs::path target = dir_ / "out.txt";
  std::ofstream(target) << "old";
  const int status = inChild([&] {
    FileReplacement file(target.string());
    if (file.open() != 0 || file.write("new text") != 0) ::_exit(3);
    ::raise(signalNumber);
    ::_exit(4);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  EXPECT_EQ(read(target), "old");
  // A single entry, the old file, shows that the unfinished replacement left nothing beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, PartialFilesTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signalCase) {
                           // sigabbrev_np names each instantiation after the signal's
                           // abbreviation.
                           return std::string(sigabbrev_np(signalCase.param));
                         });

TEST(PartialFiles, ASignalIgnoredAtStartStaysIgnored) {
  std::string pattern = ::testing::TempDir() + "partial_files_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string marked = (dir / "marked.part").string();
  const pid_t child = ::fork();
  if (child == 0) {
    // As nohup starts a program.
    ::signal(SIGHUP, SIG_IGN);
    // The handlers are installed after SIGHUP is ignored, so raising it must not end the child: it
    // exits with 0 and the marked file stays.
    removePartialFilesOnInterrupt();
    PartialFileMark mark;
    if (mark.mark(marked) != 0) ::_exit(3);
    std::ofstream(marked) << "partial";
    ::raise(SIGHUP);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(marked));
  fs::remove_all(dir);
}

TEST(PartialFiles, APathTooLongForTheSystemIsRefused) {
  PartialFileMark mark;
  // A name of PATH_MAX characters plus its terminator exceeds the limit, so mark returns
  // ENAMETOOLONG; the same object then accepts a short name.
  EXPECT_EQ(mark.mark(std::string(PATH_MAX, 'a')), ENAMETOOLONG);
  EXPECT_EQ(mark.mark("short"), 0);
}

}  // namespace
}  // namespace linkwright
