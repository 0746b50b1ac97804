#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "cmd/edit/watcher.h"

namespace shell {

namespace {

// Every signal whose default action ends the process without a core dump, and SIGQUIT and SIGXCPU
// too: whoever sends one means "end", and the editor ends in order rather than die with the
// terminal raw and the last changes only in memory. SIGHUP is a closed terminal window or a
// dropped connection; SIGINT and SIGQUIT come from kill, since the keys Ctrl+C and Ctrl+\ reach the
// editor as keys. Left out: SIGKILL and SIGSTOP, which cannot be caught; the crashes (SIGSEGV,
// SIGABRT...), which the terminal device answers by giving the terminal back and dying of them;
// and SIGPIPE and SIGXFSZ, which are ignored (below).
std::vector<int> endSignals() {
  std::vector<int> s = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                        SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO};
#ifdef SIGPWR
  s.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  s.push_back(SIGSTKFLT);
#endif
#ifdef SIGLOST
  s.push_back(SIGLOST);
#endif
#ifdef SIGEMT
  s.push_back(SIGEMT);
#endif
  for (int r = SIGRTMIN; r <= SIGRTMAX; ++r)
    s.push_back(r);
  return s;
}

// A write past the file-size limit (ulimit -f) or into a pipe nobody reads raises a signal that
// would end the editor in the middle of a save or a recovery copy. Ignored, the write fails with
// EFBIG or EPIPE instead, and the message for a failed save or copy says so. They stay ignored
// to the end of the process: the shell still writes its last lines after the watcher stops.
constexpr int writeSignals[] = {SIGPIPE, SIGXFSZ};

// The signal handler may only write to a pipe; the watcher's thread does the rest.
std::atomic<int> signalPipe{-1};

void onSignal(int) {
  const int saved = errno;
  const int fd = signalPipe.load();
  if (fd >= 0) {
    const char b = 1;
    (void)!write(fd, &b, 1);
  }
  errno = saved;
}

class posixWatcher : public Watcher {
 public:
  posixWatcher(int sigRead, int sigWrite, int stopRead, int stopWrite,
               std::function<void()> onTerminate)
      : sigRead_(sigRead), sigWrite_(sigWrite), stopRead_(stopRead), stopWrite_(stopWrite) {
    thread_ = std::thread([this, onTerminate = std::move(onTerminate)] {
      pollfd fds[2] = {{sigRead_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
      for (;;) {
        if (poll(fds, 2, -1) < 0) {
          if (errno == EINTR) continue;
          return;
        }
        if (fds[1].revents) return;
        if (fds[0].revents) {
          onTerminate();
          return;
        }
      }
    });
  }

  ~posixWatcher() override {
    stop();
    for (int fd : {sigRead_, sigWrite_, stopRead_, stopWrite_})
      close(fd);
  }

  void stop() override {
    if (stopped_.exchange(true)) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : endSignals())
      sigaction(sig, &sa, nullptr);
    signalPipe.store(-1);
    const char b = 1;
    (void)!write(stopWrite_, &b, 1);
    if (thread_.joinable()) thread_.join();
  }

 private:
  int sigRead_, sigWrite_, stopRead_, stopWrite_;
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Watcher> watch(std::function<void()> onTerminate) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : writeSignals)
    sigaction(sig, &ignore, nullptr);
  int sig[2], stp[2];
  if (pipe2(sig, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  if (pipe2(stp, O_CLOEXEC) != 0) {
    close(sig[0]);
    close(sig[1]);
    return nullptr;
  }
  signalPipe.store(sig[1]);
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : endSignals())
    sigaction(sig, &sa, nullptr);
  return std::make_unique<posixWatcher>(sig[0], sig[1], stp[0], stp[1], std::move(onTerminate));
}

}  // namespace shell
