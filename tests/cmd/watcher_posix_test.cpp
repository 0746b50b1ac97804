#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "cmd/edit/watcher.h"

namespace shell {
namespace {

// What handles a signal, as a number to compare (SIG_DFL, SIG_IGN or a function's address), or
// none where the system has no such signal for programs (the C library keeps a few real-time ones
// for itself).
std::optional<std::uintptr_t> handlerOf(int sig) {
  struct sigaction sa {};
  if (::sigaction(sig, nullptr, &sa) != 0) return std::nullopt;
  if (sa.sa_flags & SA_SIGINFO) return reinterpret_cast<std::uintptr_t>(sa.sa_sigaction);
  return reinterpret_cast<std::uintptr_t>(sa.sa_handler);
}
const std::uintptr_t dfl = reinterpret_cast<std::uintptr_t>(SIG_DFL);
const std::uintptr_t ign = reinterpret_cast<std::uintptr_t>(SIG_IGN);

// Walks every signal the system has, so that one added to the system but not to the watcher's
// list shows here: each either ends the process in order through the watcher, is ignored, or is
// one the watcher leaves as it was (it cannot be caught, its default does not end the process, or
// it is a crash, which the terminal device answers; a sanitizer may have taken those).
TEST(Watcher, TakesEverySignalThatWouldEndTheProcess) {
  const std::set<int> leftAlone = {SIGKILL, SIGSTOP, SIGCHLD,  SIGCONT, SIGTSTP, SIGTTIN,
                                   SIGTTOU, SIGURG,  SIGWINCH, SIGSEGV, SIGBUS,  SIGFPE,
                                   SIGILL,  SIGABRT, SIGSYS,   SIGTRAP};
  const std::set<int> ignored = {SIGPIPE, SIGXFSZ};
  std::map<int, std::uintptr_t> before;
  for (int sig = 1; sig <= SIGRTMAX; ++sig)
    if (auto h = handlerOf(sig)) before[sig] = *h;
  auto w = watch([] {});
  ASSERT_NE(w, nullptr);
  int taken = 0;
  for (const auto& [sig, was] : before) {
    const std::uintptr_t now = handlerOf(sig).value_or(0);
    const std::string name = std::to_string(sig) + " (" + ::strsignal(sig) + ")";
    if (ignored.contains(sig)) {
      EXPECT_EQ(now, ign) << name;
    } else if (leftAlone.contains(sig)) {
      EXPECT_EQ(now, was) << name;
    } else {
      EXPECT_TRUE(now != dfl && now != ign && now != was) << name;
      ++taken;
    }
  }
  EXPECT_GE(taken, 12 + (SIGRTMAX - SIGRTMIN + 1));

  // Stopped, the watcher gives the signals their default back, but for the two that stay ignored
  // while the shell writes its last lines.
  w->stop();
  for (int sig : {SIGTERM, SIGUSR1, SIGALRM, SIGRTMIN, SIGRTMAX})
    EXPECT_EQ(handlerOf(sig), dfl) << sig;
  for (int sig : ignored)
    EXPECT_EQ(handlerOf(sig), ign) << sig;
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
