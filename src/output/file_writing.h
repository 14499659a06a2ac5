#pragma once

#include <string>
#include <string_view>

namespace linkwright {

// Creates or truncates `path` for writing, retrying on EINTR; the
// descriptor, or -1 with errno set.
int openForWriting(const std::string& path);

// Writes all of `text`; 0, or the errno of the failure (ENOSPC for a write
// that takes nothing). Retries on EINTR.
int writeAll(int fd, std::string_view text);

}  // namespace linkwright
