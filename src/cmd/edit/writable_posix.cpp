/*
 * Opens the file for writing, neither creating nor truncating it; only permission and read-only
 * errors answer false.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cmd/edit/cli.h"

namespace shell {

bool writable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno != EACCES && errno != EPERM && errno != EROFS;
  ::close(fd);
  return true;
}

}  // namespace shell
