/*
 * Checks StandardOutput, which writes a span of string views to a file descriptor. The pieces must
 * arrive concatenated in order, including empty pieces and more pieces than one gathered write
 * takes. A descriptor that cannot be written makes write throw OutputError with the system's
 * message and leaves the file unchanged.
 */
#include "standard_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace linkwright {
namespace {

// Reads the whole file in binary, so line endings come back exactly as written.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// More pieces than one gathered write takes, empty ones among them, arrive
// whole and in order.
TEST(StandardOutput, WritesPiecesWholeAndInOrder) {
  const std::string path = ::testing::TempDir() + "standard_output_pieces.txt";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i)
    texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + (i % 3 == 0 ? "\n" : ","));
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string expected;
  for (const std::string& text : texts) expected += text;
  StandardOutput out(fd);
  out.write(std::span<const std::string_view>(pieces));
  // An empty span writes nothing. The next call writes the first two pieces again, so the file
  // ends with texts[0] + texts[1].
  out.write(std::span<const std::string_view>());
  out.write(std::span<const std::string_view>(pieces).first(2));
  ::close(fd);
  EXPECT_EQ(fileText(path), expected + texts[0] + texts[1]);
  ::unlink(path.c_str());
}

TEST(StandardOutput, PiecesThatCannotBeWrittenAreAnError) {
  const std::string path = ::testing::TempDir() + "standard_output_read_only.txt";
  std::ofstream(path) << "kept";
  // Opening the file read-only makes the write fail with EBADF, whose message the OutputError text
  // carries.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::vector<std::string_view> pieces{"a", "b"};
  StandardOutput out(fd);
  try {
    out.write(std::span<const std::string_view>(pieces));
    ADD_FAILURE() << "written";
  } catch (const OutputError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write to standard output: Bad file descriptor");
  }
  ::close(fd);
  EXPECT_EQ(fileText(path), "kept");
  ::unlink(path.c_str());
}

}  // namespace
}  // namespace linkwright
