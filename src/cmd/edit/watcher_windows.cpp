// On Windows the termination request is the console's close, log-off and shut-down
// notification. It arrives on a thread of the system's that must not return before the editor
// has left in order: when the handler returns, Windows ends the process there and then.
#include <atomic>
#include <thread>

#include "base/win.h"

#include "cmd/edit/watcher.h"

namespace shell {

namespace {

// The notification queue, holding one: an auto-reset event the handler sets.
std::atomic<HANDLE> requested{nullptr};

BOOL WINAPI onCtrl(DWORD type) {
  if (type != CTRL_CLOSE_EVENT && type != CTRL_LOGOFF_EVENT && type != CTRL_SHUTDOWN_EVENT) {
    return FALSE;  // Ctrl+C reaches the editor as a key; Ctrl+Break keeps its default
  }
  HANDLE ev = requested.load();
  if (!ev) return FALSE;
  ::SetEvent(ev);
  // Hold the process open: it ends when the program returns from main, after the terminal is
  // closed and the recovery copy written, or when Windows loses patience.
  ::Sleep(INFINITE);
  return TRUE;
}

class winWatcher : public Watcher {
 public:
  winWatcher(HANDLE req, HANDLE quit, std::function<void()> onTerminate) : req_(req), quit_(quit) {
    thread_ = std::thread([this, onTerminate = std::move(onTerminate)] {
      HANDLE both[2] = {quit_, req_};
      if (::WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) onTerminate();
    });
  }

  ~winWatcher() override {
    stop();
    ::CloseHandle(req_);
    ::CloseHandle(quit_);
  }

  void stop() override {
    if (stopped_.exchange(true)) return;
    ::SetConsoleCtrlHandler(onCtrl, FALSE);
    ::SetEvent(quit_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  HANDLE req_, quit_;
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Watcher> watch(std::function<void()> onTerminate) {
  HANDLE req = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!req || !quit) {
    if (req) ::CloseHandle(req);
    if (quit) ::CloseHandle(quit);
    return nullptr;
  }
  requested.store(req);
  if (!::SetConsoleCtrlHandler(onCtrl, TRUE)) {
    requested.store(nullptr);
    ::CloseHandle(req);
    ::CloseHandle(quit);
    return nullptr;
  }
  return std::make_unique<winWatcher>(req, quit, std::move(onTerminate));
}

}  // namespace shell
