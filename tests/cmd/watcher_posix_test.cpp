#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "cmd/edit/watcher.h"

namespace shell {
namespace {

bool handledBy(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  return ::sigaction(sig, nullptr, &sa) == 0 && !(sa.sa_flags & SA_SIGINFO) &&
         sa.sa_handler == handler;
}

// Walks every signal the system has, so that one added to the system but not to the watcher's
// list shows here: each either ends the process in order through the watcher, is ignored, or is
// one the watcher leaves alone (it cannot be caught, its default does not end the process, or it
// is a crash, which the terminal device answers).
TEST(Watcher, TakesEverySignalThatWouldEndTheProcess) {
  const std::set<int> leftAlone = {SIGKILL, SIGSTOP, SIGCHLD,  SIGCONT, SIGTSTP, SIGTTIN,
                                   SIGTTOU, SIGURG,  SIGWINCH, SIGSEGV, SIGBUS,  SIGFPE,
                                   SIGILL,  SIGABRT, SIGSYS,   SIGTRAP};
  const std::set<int> ignored = {SIGPIPE, SIGXFSZ};
  auto w = watch([] {});
  ASSERT_NE(w, nullptr);
  int taken = 0;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    struct sigaction sa {};
    if (::sigaction(sig, nullptr, &sa) != 0) continue;  // the C library's own real-time signals
    const std::string name = std::to_string(sig) + " (" + ::strsignal(sig) + ")";
    if (ignored.contains(sig)) {
      EXPECT_TRUE(handledBy(sig, SIG_IGN)) << name;
    } else if (leftAlone.contains(sig)) {
      EXPECT_TRUE(handledBy(sig, SIG_DFL)) << name;
    } else {
      EXPECT_FALSE(handledBy(sig, SIG_DFL) || handledBy(sig, SIG_IGN)) << name;
      ++taken;
    }
  }
  EXPECT_GE(taken, 12 + (SIGRTMAX - SIGRTMIN + 1));

  // Stopped, the watcher gives the signals their default back, but for the two that stay ignored
  // while the shell writes its last lines.
  w->stop();
  for (int sig : {SIGTERM, SIGUSR1, SIGALRM, SIGRTMIN, SIGRTMAX})
    EXPECT_TRUE(handledBy(sig, SIG_DFL)) << sig;
  for (int sig : ignored)
    EXPECT_TRUE(handledBy(sig, SIG_IGN)) << sig;
}

TEST(Watcher, AnyOfThemRunsTheActionOnceAndStopEndsIt) {
  for (int sig : {SIGTERM, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN + 3}) {
    std::atomic<int> ran{0};
    auto w = watch([&] { ++ran; });
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(::raise(sig), 0);
    (void)::raise(sig);  // a second request while the first is answered changes nothing
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ran.load() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    w->stop();
    EXPECT_EQ(ran.load(), 1) << ::strsignal(sig);
  }
  std::atomic<int> ran{0};
  auto w = watch([&] { ++ran; });
  ASSERT_NE(w, nullptr);
  w->stop();
  w.reset();
  EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace shell
