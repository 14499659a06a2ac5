#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linkwright {

// A window of a shard file mapped read-only, so that a merge writes the
// file's bytes with one copy, from the page cache to the output. Its bytes
// may be handed only to a system call (a gathered write): where the file was
// cut short under the map the call fails with EFAULT, while a read by the
// process itself would raise SIGBUS.
class ShardFileWindow {
 public:
  ShardFileWindow() = default;
  ~ShardFileWindow() { release(); }
  ShardFileWindow(const ShardFileWindow&) = delete;
  ShardFileWindow& operator=(const ShardFileWindow&) = delete;

  // Maps [offset, offset + sizeBytes) of `fd` (from the page before), which
  // must lie within the file, dropping what was mapped before. Returns 0, or
  // the errno of the failure with nothing mapped.
  int map(int fd, std::uint64_t offset, std::size_t sizeBytes);
  void release();

  // The mapped bytes, and where the first lies in the file.
  std::string_view bytes() const { return bytes_; }
  std::uint64_t offset() const { return offset_; }

 private:
  std::string_view bytes_;
  std::uint64_t offset_ = 0;
  void* mapping_ = nullptr;
  std::size_t mappingBytes_ = 0;
};

}  // namespace linkwright
