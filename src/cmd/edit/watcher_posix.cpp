#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "cmd/edit/watcher.h"

namespace shell {

namespace {

// The requests to end: SIGTERM, SIGHUP (a closed terminal window or a dropped connection), and
// SIGINT and SIGQUIT sent by kill (the keys Ctrl+C and Ctrl+\ reach the editor as keys).
constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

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
    for (int sig : endSignals)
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
  for (int sig : endSignals)
    sigaction(sig, &sa, nullptr);
  return std::make_unique<posixWatcher>(sig[0], sig[1], stp[0], stp[1], std::move(onTerminate));
}

}  // namespace shell
