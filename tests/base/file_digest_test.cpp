/*
 * Checks that fileDigest reports each file's byte count and an "fnv1a64:" hex digest of its
 * contents, using files written into a fresh temporary directory. It also checks that two long
 * files differing only in their last byte get different digests, and that a missing path yields
 * ENOENT as an int.
 */
#include "base/file_digest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace linkwright {
namespace {

namespace fs = std::filesystem;

// The published FNV-1a test values, and a file longer than one read.
TEST(FileDigest, GivesTheLengthAndTheFnv1aOfTheBytes) {
  // mkdtemp replaces the trailing XXXXXX in place, so pattern ends up holding the new directory's
  // name.
  std::string pattern = ::testing::TempDir() + "file_digest_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path directory = pattern;
  struct Case {
    std::string bytes;
    std::string digest;
  };
  // The last case has an empty digest, so only its length of 200,001 bytes is checked.
  const Case cases[] = {
      {"", "fnv1a64:cbf29ce484222325"},
      {"a", "fnv1a64:af63dc4c8601ec8c"},
      {"foobar", "fnv1a64:85944171f73967e8"},
      {std::string(200000, 'x') + "y", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 8));
    const fs::path file = directory / "capture.pcap";
    // Every case overwrites the same file, so capture.pcap ends up holding the long case, and the
    // comparison with other.pcap below relies on that.
    std::ofstream(file, std::ios::binary) << c.bytes;
    const auto digest = fileDigest(file.string());
    ASSERT_TRUE(std::holds_alternative<FileDigest>(digest));
    EXPECT_EQ(std::get<FileDigest>(digest).bytes, c.bytes.size());
    if (!c.digest.empty()) {
      EXPECT_EQ(std::get<FileDigest>(digest).text, c.digest);
    }
  }
  // The last byte beyond the first read still counts.
  std::ofstream(directory / "other.pcap", std::ios::binary) << std::string(200000, 'x') << 'z';
  EXPECT_NE(std::get<FileDigest>(fileDigest((directory / "other.pcap").string())).text,
            std::get<FileDigest>(fileDigest((directory / "capture.pcap").string())).text);
  const auto missing = fileDigest((directory / "missing.pcap").string());
  ASSERT_TRUE(std::holds_alternative<int>(missing));
  EXPECT_EQ(std::get<int>(missing), ENOENT);
  fs::remove_all(directory);
}

}  // namespace
}  // namespace linkwright
