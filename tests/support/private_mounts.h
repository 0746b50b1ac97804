// PrivateMounts runs a piece of a test in a child process with a mount namespace of its own
// (Linux), for the cases where a mount is the point: a file that is a mount point, a small file
// system that fills up. Whatever the child mounts is gone with it, and no other process sees it.
// Mounting needs the superuser, and a container may refuse it even to the superuser: the test
// then skips and says so.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "support/child_says.h"

namespace testsupport {

// inPrivateMounts gives the text f returns, run in the child; none when this system does not let
// the test mount.
inline std::optional<std::string> inPrivateMounts(const std::function<std::string()>& f) {
  if (::geteuid() != 0) return std::nullopt;
  // Private all the way down, so that nothing mounted here shows in the test's own namespace.
  return childSays(
      "the child with mounts of its own",
      [] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      },
      f);
}

// The mounts a child of inPrivateMounts makes: empty, or what went wrong.
inline std::string mountSmallDisk(const std::string& at, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    return "mount tmpfs on " + at + ": " + std::strerror(errno);
  }
  return "";
}

inline std::string bindMount(const std::string& from, const std::string& to) {
  if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return "bind " + from + " on " + to + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace testsupport
