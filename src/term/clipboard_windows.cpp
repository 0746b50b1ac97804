// The Windows clipboard, in its Unicode text format. Every call opens the clipboard, does its
// work and closes it again, so another program is never kept waiting on the editor.
#include "term/clipboard_windows.h"

#include <cstring>

#include "term/cliptext.h"
#include "term/term.h"
#include "term/winapi.h"

namespace term {
namespace {

win::sysProc<decltype(::OpenClipboard)> openClipboard(L"user32.dll", "OpenClipboard");
win::sysProc<decltype(::CloseClipboard)> closeClipboard(L"user32.dll", "CloseClipboard");
win::sysProc<decltype(::EmptyClipboard)> emptyClipboard(L"user32.dll", "EmptyClipboard");
win::sysProc<decltype(::GetClipboardData)> getClipboardData(L"user32.dll", "GetClipboardData");
win::sysProc<decltype(::SetClipboardData)> setClipboardData(L"user32.dll", "SetClipboardData");
win::sysProc<decltype(::GlobalAlloc)> globalAlloc(L"kernel32.dll", "GlobalAlloc");
win::sysProc<decltype(::GlobalLock)> globalLock(L"kernel32.dll", "GlobalLock");
win::sysProc<decltype(::GlobalUnlock)> globalUnlock(L"kernel32.dll", "GlobalUnlock");
win::sysProc<decltype(::GlobalFree)> globalFree(L"kernel32.dll", "GlobalFree");
win::sysProc<decltype(::GlobalSize)> globalSize(L"kernel32.dll", "GlobalSize");

constexpr int openAttempts = 10;
constexpr DWORD openPauseMs = 20;

bool haveAll() {
  return openClipboard.get() && closeClipboard.get() && emptyClipboard.get() &&
         getClipboardData.get() && setClipboardData.get() && globalAlloc.get() &&
         globalLock.get() && globalUnlock.get() && globalFree.get() && globalSize.get();
}

class winClipboard : public screen::Clipboard {
 public:
  base::Result<std::string> Get() override {
    if (!haveAll()) return base::fail("can't read the clipboard");
    if (auto st = open(); !st) return std::unexpected(st.error());
    HANDLE h = getClipboardData.get()(CF_UNICODETEXT);
    if (!h) {  // no text: a picture, or nothing at all
      closeClipboard.get()();
      return std::string();
    }
    auto* units = static_cast<const char16_t*>(globalLock.get()(h));
    if (!units) {
      closeClipboard.get()();
      return base::fail("can't read the clipboard");
    }
    // A block whose text has no closing zero unit must not be read past its end.
    const std::size_t limit =
        std::min(static_cast<std::size_t>(globalSize.get()(h)) / 2, clipboardMaxUnits);
    std::string text = clipboardText(units, limit);
    globalUnlock.get()(h);
    closeClipboard.get()();
    return text;
  }

  base::Status Set(const std::string& text) override {
    if (!haveAll()) return base::fail("can't write the clipboard");
    const std::u16string units = clipboardUnits(text);
    HGLOBAL block = globalAlloc.get()(GMEM_MOVEABLE, units.size() * 2);
    if (!block) return base::fail("no memory for the clipboard");
    void* p = globalLock.get()(block);
    if (!p) {
      globalFree.get()(block);
      return base::fail("can't write the clipboard");
    }
    std::memcpy(p, units.data(), units.size() * 2);
    globalUnlock.get()(block);
    if (auto st = open(); !st) {
      globalFree.get()(block);
      return st;
    }
    emptyClipboard.get()();
    if (!setClipboardData.get()(CF_UNICODETEXT, block)) {
      globalFree.get()(block);
      closeClipboard.get()();
      return base::fail("can't write the clipboard");
    }
    closeClipboard.get()();  // the clipboard owns the block now
    return base::ok;
  }

 private:
  // open waits a little (about 200 ms) for another program that has the clipboard open.
  static base::Status open() {
    for (int i = 0; i < openAttempts; ++i) {
      if (openClipboard.get()(nullptr)) return base::ok;
      ::Sleep(openPauseMs);
    }
    return base::fail("another program has the clipboard open");
  }
};

}  // namespace

std::unique_ptr<screen::Clipboard> newWinClipboard() {
  return std::make_unique<winClipboard>();
}

std::unique_ptr<screen::Clipboard> NewClipboard(Screen&) {
  return newWinClipboard();
}

}  // namespace term
