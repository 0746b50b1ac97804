// childSays runs a piece of a test in a child process that first changes something about itself
// (its user, its mounts), and gives back the text the piece returns. The text comes through a pipe,
// so the child needs no file of the test's that it may write.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// None when `setup` fails in the child (the system refuses the change); `who` names the child in
// the texts that say what else went wrong.
inline std::optional<std::string> childSays(const std::string& who,
                                            const std::function<bool()>& setup,
                                            const std::function<std::string()>& f) {
  int fds[2];
  if (::pipe(fds) != 0) return "(no pipe to " + who + ")";
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return "(" + who + " could not be started)";
  }
  if (child == 0) {
    ::close(fds[0]);
    if (!setup()) ::_exit(120);
    const std::string said = f();
    for (std::size_t at = 0; at < said.size();) {
      const ssize_t n = ::write(fds[1], said.data() + at, said.size() - at);
      if (n <= 0) ::_exit(1);
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
    if (n > 0)
      said.append(buf, static_cast<std::size_t>(n));
    else if (errno != EINTR)
      break;
  }
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return "(" + who + " did not end normally)";
  }
  if (WEXITSTATUS(status) == 120) return std::nullopt;
  if (WEXITSTATUS(status) != 0) return "(" + who + " lost its answer)";
  return said;
}

}  // namespace testsupport
