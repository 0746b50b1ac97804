// The termination watcher: when the process is asked to end (SIGTERM, SIGHUP for a closed terminal
// window or a dropped connection, and every other signal that would end it by default, such as
// SIGINT, SIGUSR1 or SIGALRM sent by kill), it closes the terminal. The editor's thread, waiting
// for input, then gets the end of input, writes a last recovery copy and leaves its loop in order.
// SIGPIPE and SIGXFSZ are ignored from then on, so that a write they would end the process in
// fails with its error instead.
#pragma once

#include <functional>
#include <memory>

namespace shell {

class Watcher {
 public:
  virtual ~Watcher() = default;
  // stop ends the notifications and the watcher's thread; the action is then never run. Safe to
  // call more than once.
  virtual void stop() = 0;
};

// watch starts the watcher; `onTerminate` runs on the watcher's thread at the first request.
// Returns null when the notifications cannot be set up (the editor then runs without them).
std::unique_ptr<Watcher> watch(std::function<void()> onTerminate);

}  // namespace shell
