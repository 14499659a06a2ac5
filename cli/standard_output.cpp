#include "standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace linkwright {

void StandardOutput::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fileDescriptor_, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) throw OutputClosed();
      throw OutputError(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    if (written == 0) throw OutputError("cannot write to standard output: nothing written");
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void StandardOutput::writeLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  write(text);
}

}  // namespace linkwright
