// On Windows the termination request is the console's control notification: the window closed
// (and, for the programs that get them, log-off and shut-down), and Ctrl+Break. A close arrives
// on a thread of the system's that must not return before the editor has left in order: when the
// handler returns, Windows ends the process there and then, and it ends it anyway some 5 seconds
// after the close. Log-off and shut-down reach services alone, so at those only the copies
// written once a second while there are changes keep the work.
#include <atomic>
#include <thread>

#include "base/win.h"

#include "cmd/edit/watcher.h"

namespace shell {

namespace {

// The notification queue, holding one: an auto-reset event the handler sets. It and the handler
// stay for the life of the process. Taking a handler off waits for every handler that is running
// to return, and a close's never does before the process ends: stop() would hang there until
// Windows ended the process. A handler with no watcher running leaves the notification to the
// default.
HANDLE requested = nullptr;
std::atomic<bool> watching{false};

BOOL WINAPI onCtrl(DWORD type) {
  if (!watching.load()) return FALSE;
  switch (type) {
    case CTRL_BREAK_EVENT:
    case CTRL_C_EVENT:
      // Ctrl+Break from the keyboard, or either sent by a program that wants the editor to stop
      // (Ctrl+C typed is a key, processed input being off): the default would end the process at
      // once, with the console raw and the last second's changes lost. The editor ends in order
      // instead, and the process lives on until it has.
      ::SetEvent(requested);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ::SetEvent(requested);
      // Hold the process open: it ends when the program returns from main, after the terminal
      // is closed and the recovery copy written, or when Windows loses patience.
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

// handlerSet makes the notification queue and sets the handler, the first time it is asked.
bool handlerSet() {
  static const bool set = [] {
    requested = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return requested && ::SetConsoleCtrlHandler(onCtrl, TRUE);
  }();
  return set;
}

class winWatcher : public Watcher {
 public:
  winWatcher(HANDLE quit, std::function<void()> onTerminate) : quit_(quit) {
    thread_ = std::thread([this, onTerminate = std::move(onTerminate)] {
      HANDLE both[2] = {quit_, requested};
      if (::WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) onTerminate();
    });
  }

  ~winWatcher() override {
    stop();
    ::CloseHandle(quit_);
  }

  void stop() override {
    if (stopped_.exchange(true)) return;
    watching.store(false);
    ::SetEvent(quit_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  HANDLE quit_;
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Watcher> watch(std::function<void()> onTerminate) {
  if (!handlerSet()) return nullptr;
  HANDLE quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!quit) return nullptr;
  // A notification left from before this watcher is not for it.
  ::ResetEvent(requested);
  watching.store(true);
  return std::make_unique<winWatcher>(quit, std::move(onTerminate));
}

}  // namespace shell
