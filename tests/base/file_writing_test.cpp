/*
 * Tests FileReplacement and replaceFileContents, which write new contents beside a target and put
 * them in place only on commit. The fixture gives each test a fresh directory and counts its
 * entries, so a test can see whether a temporary file was left behind. The cases cover commit
 * after several writes, discard and destruction before commit, and writing through a symbolic link
 * while keeping the target's mode. They also cover the errno returned for unusable paths and
 * writing to a character device in place.
 */
#include "base/file_writing.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/device_node.h"

namespace linkwright {
namespace {

namespace fs = std::filesystem;

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "file_writing_XXXXXX";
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
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Counts only the directory's top-level entries; tests compare the count before and after to
  // catch a leftover temporary file.
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}));
  }

  fs::path dir_;
};

TEST_F(FileReplacementTest, TheOldFileStaysUntilCommitThenTheNewIsWhole) {
  const fs::path path = dir_ / "out.txt";
  write(path, "old");
  FileReplacement file(path.string());
  ASSERT_EQ(file.open(), 0);
  ASSERT_EQ(file.write("new "), 0);
  ASSERT_EQ(file.write("text"), 0);
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(entries(), 2u);  // the new file waits beside the old
  // On commit the pending file takes the target's place, leaving a single entry that holds both
  // writes joined.
  ASSERT_EQ(file.commit(), 0);
  EXPECT_EQ(read(path), "new text");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileReplacementTest, DiscardOrDestructionLeavesTheOldFileAlone) {
  const fs::path path = dir_ / "out.txt";
  write(path, "old");
  {
    FileReplacement file(path.string());
    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(file.write("half"), 0);
    file.discard();
    EXPECT_FALSE(file.isOpen());
    // Opening again after discard starts a fresh replacement, and leaving the block destroys it
    // uncommitted; that must also remove its pending file.
    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(file.write("half again"), 0);
  }
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileReplacementTest, KeepsTheOldFilesPermissionsAndALinkStaysALink) {
  fs::create_directory(dir_ / "real");
  const fs::path target = dir_ / "real" / "out.txt";
  write(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink("real/out.txt", dir_ / "link.txt");
  // Writing through the link must replace the file in real/ that the link names, not put a regular
  // file in the link's place.
  ASSERT_EQ(replaceFileContents((dir_ / "link.txt").string(), "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(read(target), "new");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  // The low twelve mode bits (permissions plus setuid, setgid and sticky) must stay as chmod set
  // them.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // Only the target remains in real/, so no pending file was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator{}), 1);
}

TEST_F(FileReplacementTest, FailuresGiveTheirErrnoAndLeaveNothing) {
  fs::create_directory(dir_ / "a directory");
  fs::create_symlink("loop", dir_ / "loop");
  struct Case {
    const char* name;
    fs::path path;
    int error;
  };
  std::vector<Case> cases{
      {"a directory", dir_ / "a directory", EISDIR},
      {"a missing directory", dir_ / "missing" / "out.txt", ENOENT},
      {"a link to itself", dir_ / "loop", ELOOP},
  };
  // The full device is reached through a link, as a user's would be.
  const testing::DeviceNode full(dir_, "full device", testing::DeviceKind::kFull);
  // path() is empty when the device node cannot be made; that case is then dropped and the test is
  // skipped at its end, after the other cases have run.
  if (full.path()) {
    fs::create_symlink(*full.path(), dir_ / "full");
    cases.push_back({"a full device, written in place", dir_ / "full", ENOSPC});
  }
  const std::size_t before = entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replaceFileContents(c.path.string(), "text"), c.error);
    // Every case fails, and none of them may leave a file behind.
    EXPECT_EQ(entries(), before);
  }
  EXPECT_EQ(fileErrorReason(ENOSPC), "No space left on device");
  if (!full.path()) GTEST_SKIP() << "the full device case: " << full.whyNot();
}

TEST_F(FileReplacementTest, ADeviceIsWrittenInPlaceAndNotReplaced) {
  const testing::DeviceNode null(dir_, "null", testing::DeviceKind::kNull);
  if (!null.path()) GTEST_SKIP() << null.whyNot();
  ASSERT_EQ(replaceFileContents(null.path()->string(), "text"), 0);
  struct stat status {};
  ASSERT_EQ(::stat(null.path()->c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  // A single directory entry means no replacement file was created next to the node.
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace linkwright
