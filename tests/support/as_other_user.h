// AsOtherUser runs a piece of a test in a child process as the user nobody (POSIX), for the cases
// where permissions are the point and the tests themselves run as root. Its answer comes back as
// the child's exit code.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace testsupport {

inline constexpr uid_t otherUid = 65534;
inline constexpr gid_t otherGid = 65534;

// asOtherUser gives f's answer, or none when this process cannot become another user (it is not
// root), in which case the test should skip and say so.
inline std::optional<int> asOtherUser(const std::function<int()>& f) {
  if (::geteuid() != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(otherGid) != 0 || ::setuid(otherUid) != 0) {
      ::_exit(120);
    }
    ::_exit(f());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 121;
  return WEXITSTATUS(status);
}

}  // namespace testsupport
