#include "study/shard_file_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace linkwright {

int ShardFileWindow::map(int fd, std::uint64_t offset, std::size_t sizeBytes) {
  release();
  static const auto kPageBytes = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t start = offset / kPageBytes * kPageBytes;
  const auto length = static_cast<std::size_t>(offset + sizeBytes - start);
  // Populated at once: one call sets up the window's pages, where faults
  // would take them a few at a time during the writes.
  void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd,
                         static_cast<::off_t>(start));
  if (mapping == MAP_FAILED) return errno;
  mapping_ = mapping;
  mappingBytes_ = length;
  offset_ = start;
  bytes_ = {static_cast<const char*>(mapping), length};
  return 0;
}

void ShardFileWindow::release() {
  if (mapping_ == nullptr) return;
  ::munmap(mapping_, mappingBytes_);
  mapping_ = nullptr;
  bytes_ = {};
}

}  // namespace linkwright
