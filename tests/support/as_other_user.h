// AsOtherUser runs a piece of a test in a child process as the user nobody (POSIX), for the cases
// where permissions are the point and the tests themselves run as root. Its answer comes back as
// the child's exit code, or as text.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "support/child_says.h"
#include "support/temp_dir.h"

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

// asOtherUserSays gives the text f returns as the other user. It comes back through a pipe, so the
// child needs no file of the test's that it may write. None when this process cannot become
// another user: it is not root, or the system refuses the change (a user namespace without that
// user, say).
inline std::optional<std::string> asOtherUserSays(const std::function<std::string()>& f) {
  if (::geteuid() != 0) return std::nullopt;
  return childSays(
      "the other user's child",
      [] {
        return ::setgroups(0, nullptr) == 0 && ::setgid(otherGid) == 0 && ::setuid(otherUid) == 0;
      },
      f);
}

// unprivileged gives the text f returns where permission bits stop it: here when this process is
// not root, else as the other user. None when the superuser cannot become another user.
inline std::optional<std::string> unprivileged(const std::function<std::string()>& f) {
  if (::geteuid() != 0) return f();
  return asOtherUserSays(f);
}

// SharedTempDir is a TempDir that the other user can reach: under /tmp, which every user may
// search (TMPDIR may name a folder of root's own), and open to others for reading and searching.
class SharedTempDir : public TempDir {
 public:
  SharedTempDir() : TempDir("/tmp") {
    if (::chmod(path().c_str(), 0755) != 0) ADD_FAILURE() << "chmod " << path();
  }
};

}  // namespace testsupport
