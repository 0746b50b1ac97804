#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cmd/edit/watcher.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

// The console delivers a control notification by starting a thread in the process at
// CtrlRoutine, which runs the handlers; a thread started there here is that notification.
HANDLE notify(DWORD type) {
  auto* routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (!routine) return nullptr;
  return ::CreateThread(nullptr, 0, routine, reinterpret_cast<void*>(static_cast<ULONG_PTR>(type)),
                        0, nullptr);
}

bool within(std::atomic<int>& n, int want) {
  for (int i = 0; i < 500 && n.load() != want; ++i)
    std::this_thread::sleep_for(10ms);
  return n.load() == want;
}

// Each notification asks the editor to end in order, once: the process lives on (without the
// watcher the default handler would end it there and then, this test with it). A close holds
// the system's thread until the program has left, for Windows ends the process when it returns.
TEST(Watcher, EndsInOrderOnEveryControlNotification) {
  struct Case {
    const char* name;
    DWORD type;
    bool held;
  };
  const Case cases[] = {
      {"Ctrl+Break", CTRL_BREAK_EVENT, false},
      {"Ctrl+C sent by a program", CTRL_C_EVENT, false},
      {"the console window closed", CTRL_CLOSE_EVENT, true},
  };
  for (const auto& c : cases) {
    std::atomic<int> asked{0};
    auto w = watch([&] { ++asked; });
    ASSERT_NE(w, nullptr);
    HANDLE t = notify(c.type);
    ASSERT_NE(t, nullptr) << c.name << ": no CtrlRoutine to start";
    EXPECT_TRUE(within(asked, 1)) << c.name;
    const bool returned = ::WaitForSingleObject(t, 300) == WAIT_OBJECT_0;
    EXPECT_EQ(returned, !c.held) << c.name;
    ::CloseHandle(t);
    w->stop();
    EXPECT_EQ(asked.load(), 1) << c.name;
  }
}

}  // namespace
}  // namespace shell
