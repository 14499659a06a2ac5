/*
 * Tries to create a character device node named `name` in `directory`, and stores in whyNot_ the
 * reason when it can't. That needs an effective uid of 0, a successful mknod, and a node that can
 * be opened for writing. path_ is set only after all three pass, and a node that was made but
 * can't be opened is removed again.
 */
#include "support/device_node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace linkwright::testing {

DeviceNode::DeviceNode(const std::filesystem::path& directory, const std::string& name,
                       DeviceKind kind) {
  if (::geteuid() != 0) {
    whyNot_ = "making a device node takes root";
    return;
  }
  const std::filesystem::path node = directory / name;
  const dev_t device = kind == DeviceKind::kFull ? makedev(1, 7) : makedev(1, 3);
  if (::mknod(node.c_str(), S_IFCHR | 0666, device) != 0) {
    whyNot_ = "this system gives no device node here: " + std::string(std::strerror(errno));
    return;
  }
  // A container may allow the node but not its use.
  const int fd = ::open(node.c_str(), O_WRONLY);
  if (fd < 0) {
    whyNot_ = "this system does not let a device node of our own be opened: " +
              std::string(std::strerror(errno));
    ::unlink(node.c_str());
    return;
  }
  ::close(fd);
  path_ = node;
}

}  // namespace linkwright::testing
