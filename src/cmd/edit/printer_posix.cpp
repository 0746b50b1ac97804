// Printing on POSIX systems: the print command, lpr or lp, found on the search path and run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "base/decimal.h"
#include "cmd/edit/printer.h"
#include "editor/files/names.h"

extern char** environ;

namespace shell {

std::string findOnPath(std::string_view name) {
  const char* env = std::getenv("PATH");
  if (!env) return "";
  std::string_view path = env;
  while (true) {
    const std::size_t colon = path.find(':');
    const std::string_view dir = path.substr(0, colon);
    if (dir.starts_with('/')) {
      std::string candidate(dir);
      if (!candidate.ends_with('/')) candidate += '/';
      candidate += name;
      struct stat st;
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return "";
    path.remove_prefix(colon + 1);
  }
}

namespace {

// While the text is written, a command that stops reading must not end the editor with SIGPIPE:
// the signal is held back for this thread and, if it came, taken away before it is let through.
class holdSigpipe {
 public:
  holdSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~holdSigpipe() {
    if (!wasPending_) {
      const struct timespec zero {};
      while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string waitFailure(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal: ") + strsignal(WTERMSIG(status));
  return "ended abnormally";
}

}  // namespace

commandRun runCommand(const std::string& path, std::string_view input, const sentTold& told) {
  commandRun run;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    run.failure = std::string("can't make a pipe: ") + std::strerror(errno);
    return run;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.failure = std::string("can't make a pipe: ") + std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return run;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // The command starts with the default signal mask and a default SIGPIPE and SIGXFSZ, which the
  // editor ignores for itself (an ignored signal stays ignored across exec).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, dflSet;
  sigemptyset(&none);
  sigemptyset(&dflSet);
  sigaddset(&dflSet, SIGPIPE);
  sigaddset(&dflSet, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &dflSet);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  int toChild = in[1];
  int fromChild = out[0];
  if (spawned != 0) {
    closeFd(toChild);
    closeFd(fromChild);
    run.failure = "can't start " + path + ": " + std::strerror(spawned);
    return run;
  }

  // A print job of hundreds of megabytes, or a spooler slow to take it, may run for seconds:
  // told hears how far it has got as it goes, and while it waits.
  std::uint64_t sent = 0;
  std::uint64_t toldSent = 0;
  auto toldAt = std::chrono::steady_clock::now();
  auto tell = [&] {
    if (!told) return;
    const auto now = std::chrono::steady_clock::now();
    if (sent - toldSent < sentBlock && now - toldAt < std::chrono::milliseconds(sentTickMs)) return;
    toldSent = sent;
    toldAt = now;
    told(sent);
  };
  {
    // Writing and reading take turns as the pipes allow: a command that answers before it has
    // read all of its input must not block the editor, nor the editor it.
    holdSigpipe hold;
    ::fcntl(toChild, F_SETFL, ::fcntl(toChild, F_GETFL) | O_NONBLOCK);
    if (input.empty()) closeFd(toChild);
    while (toChild >= 0 || fromChild >= 0) {
      pollfd fds[2];
      nfds_t n = 0;
      if (toChild >= 0) fds[n++] = {toChild, POLLOUT, 0};
      if (fromChild >= 0) fds[n++] = {fromChild, POLLIN, 0};
      const int ready = ::poll(fds, n, told ? sentTickMs : -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (nfds_t i = 0; ready > 0 && i < n; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == toChild) {
          const ssize_t put = ::write(toChild, input.data(), std::min(input.size(), sentBlock));
          if (put > 0) {
            input.remove_prefix(static_cast<std::size_t>(put));
            sent += static_cast<std::uint64_t>(put);
          }
          // A command that stops reading (EPIPE) is judged by how it ends, not by that.
          if ((put < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) closeFd(toChild);
        } else {
          char buf[4096];
          const ssize_t got = ::read(fromChild, buf, sizeof buf);
          if (got > 0) run.output.append(buf, static_cast<std::size_t>(got));
          if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) closeFd(fromChild);
        }
      }
      tell();
    }
    closeFd(toChild);
    closeFd(fromChild);
  }

  // A command that has closed its output may still be at work (a spooler copying the job).
  int status = 0;
  int nap = 1;
  while (true) {
    const pid_t ended = ::waitpid(pid, &status, told ? WNOHANG : 0);
    if (ended == pid) break;
    if (ended < 0) {
      if (errno == EINTR) continue;
      run.failure = std::string("can't wait for the command: ") + std::strerror(errno);
      return run;
    }
    tell();
    ::poll(nullptr, 0, nap);
    nap = std::min(nap * 2, sentTickMs);
  }
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.ok) run.failure = waitFailure(status);
  return run;
}

base::Status cmdPrinter::Print(const std::string& text) {
  return PrintTold(text, {});
}

base::Status cmdPrinter::PrintTold(const std::string& text,
                                   const std::function<void(std::uint64_t sent)>& told) {
  const commandRun run = runCommand(cmd, text, told);
  if (run.ok) return base::ok;
  std::string reason(base::trimSpace(run.output));
  if (reason.empty()) reason = run.failure;
  return base::fail(editor::pathBase(cmd, editor::systemRules()) + ": " + reason);
}

std::unique_ptr<editor::Printer> newPrinter() {
  for (std::string_view name : {"lpr", "lp"}) {
    if (std::string path = findOnPath(name); !path.empty()) {
      return std::make_unique<cmdPrinter>(std::move(path));
    }
  }
  return nullptr;
}

}  // namespace shell
