#include "term/tty_windows.h"

#include <cstdlib>
#include <vector>

#include "term/probe.h"
#include "term/term.h"
#include "term/winapi.h"
#include "term/winkeys.h"

namespace term {
namespace {

win::sysProc<decltype(::ReadConsoleInputW)> readConsoleInput(L"kernel32.dll", "ReadConsoleInputW");

base::Result<HANDLE> openConsole(const wchar_t* name) {
  HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return base::fail(win::lastError("can't open the console"));
  return h;
}

// console gives the handle of a standard stream when it is a console, else the console device
// itself, with the mode found there; handles it opens stay open for the life of the process.
base::Result<HANDLE> console(DWORD std, const wchar_t* device, DWORD& mode, const char* missing) {
  HANDLE h = ::GetStdHandle(std);
  if (h && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode)) return h;
  auto opened = openConsole(device);
  if (!opened) return base::fail(missing);
  if (!::GetConsoleMode(*opened, &mode)) {
    ::CloseHandle(*opened);
    return base::fail(missing);
  }
  return *opened;
}

class winTTY : public tty, public keyTTY {
 public:
  winTTY(HANDLE in, HANDLE out, DWORD inMode, DWORD outMode, UINT outCP)
      : in_(in), out_(out), inMode_(inMode), outMode_(outMode), outCP_(outCP) {
    if (auto sz = Size()) {
      lastCols_ = sz->w;
      lastRow_ = sz->h;
    }
  }

  ~winTTY() override {
    if (!restored_) (void)Restore();
  }

  base::Result<std::size_t> ReadTimeout(std::span<char>, int) override {
    return base::fail("the Windows console reads keys, not bytes");
  }

  resizeSignal& Resized() override { return resized_; }

  base::Status Restore() override {
    restored_ = true;
    if (outCP_ != 0) ::SetConsoleOutputCP(outCP_);
    const bool inOK = ::SetConsoleMode(in_, inMode_);
    const DWORD inErr = ::GetLastError();
    const bool outOK = ::SetConsoleMode(out_, outMode_);
    if (!inOK)
      return base::fail("can't restore the console's input mode: " + win::errorText(inErr));
    if (!outOK) return base::fail(win::lastError("can't restore the console's output mode"));
    return base::ok;
  }

  // Size is the visible window, not the screen buffer behind it.
  base::Result<screen::Screen::Dim> Size() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(out_, &info)) {
      return base::fail(win::lastError("can't get the console's size"));
    }
    return screen::Screen::Dim{info.srWindow.Right - info.srWindow.Left + 1,
                               info.srWindow.Bottom - info.srWindow.Top + 1};
  }

  base::Result<std::size_t> Write(std::string_view b) override {
    std::size_t done = 0;
    while (done < b.size()) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(b.size() - done, 1 << 30));
      if (!::WriteFile(out_, b.data() + done, chunk, &n, nullptr)) {
        return base::fail(win::lastError("can't write to the console"));
      }
      if (n == 0) return base::fail("can't write to the console");
      done += n;
    }
    return done;
  }

  base::Result<std::vector<screen::Event>> ReadKeys(int ms) override {
    std::vector<screen::Event> out;
    const DWORD w = ::WaitForSingleObject(in_, static_cast<DWORD>(ms));
    if (w == WAIT_FAILED) return base::fail(win::lastError("can't wait for the console"));
    if (w != WAIT_OBJECT_0) {
      // Some consoles send no size record for a change of the window alone: look after every
      // quiet wait.
      checkSize();
      return out;
    }
    auto read = readConsoleInput.get();
    if (!read) return base::fail("can't read the console: ReadConsoleInputW is missing");
    consoleRead got(input_);
    for (;;) {
      DWORD n = 0;
      if (!read(in_, recs_.data(), static_cast<DWORD>(recs_.size()), &n)) {
        return base::fail(win::lastError("can't read the console"));
      }
      for (DWORD i = 0; i < n; ++i) {
        const INPUT_RECORD& r = recs_[i];
        switch (r.EventType) {
          case KEY_EVENT:
            got.key(r.Event.KeyEvent);
            break;
          case MOUSE_EVENT:
            got.mouse(r.Event.MouseEvent, windowOrigin());
            break;
          case WINDOW_BUFFER_SIZE_EVENT:
            checkSize();
            break;
          default:  // menu and focus records
            break;
        }
      }
      // The console puts a paste into its input at once, but a read takes only so many records:
      // while what came ends in text and more is waiting, it is the same paste.
      if (!got.inText() || got.full()) break;
      DWORD waiting = 0;
      if (!::GetNumberOfConsoleInputEvents(in_, &waiting) || waiting == 0) break;
    }
    return got.take();
  }

 private:
  // checkSize raises resized when the window's size differs from the one last seen. Input
  // thread only.
  void checkSize() {
    auto sz = Size();
    if (!sz || (sz->w == lastCols_ && sz->h == lastRow_)) return;
    lastCols_ = sz->w;
    lastRow_ = sz->h;
    resized_.raise();
  }

  // windowOrigin is the buffer cell at the window's top-left corner: mouse records carry buffer
  // positions, and a window scrolled down the buffer would shift every click.
  std::optional<COORD> windowOrigin() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(out_, &info)) return std::nullopt;
    return COORD{info.srWindow.Left, info.srWindow.Top};
  }

  HANDLE in_, out_;
  DWORD inMode_, outMode_;
  UINT outCP_;
  flagSignal resized_;
  std::intptr_t lastCols_ = 0, lastRow_ = 0;
  consoleInput input_;
  std::vector<INPUT_RECORD> recs_ = std::vector<INPUT_RECORD>(512);
  bool restored_ = false;
};

}  // namespace

base::Result<std::unique_ptr<tty>> openTTY(bool mouse) {
  DWORD inMode = 0, outMode = 0;
  auto in = console(STD_INPUT_HANDLE, L"CONIN$", inMode,
                    "standard input is not a console, and there is none");
  if (!in) return std::unexpected(in.error());
  auto out = console(STD_OUTPUT_HANDLE, L"CONOUT$", outMode,
                     "standard output is not a console, and there is none");
  if (!out) return std::unexpected(out.error());

  // Nothing but records: no line editing or echo, Ctrl+C as a key, and no quick-edit, so that
  // the mouse reaches the editor instead of selecting text.
  DWORD want = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  if (mouse) want |= ENABLE_MOUSE_INPUT;
  if (!::SetConsoleMode(*in, want)) {
    return base::fail(win::lastError("can't set the console's input mode"));
  }
  if (!::SetConsoleMode(*out, outMode | ENABLE_PROCESSED_OUTPUT |
                                  ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                  DISABLE_NEWLINE_AUTO_RETURN)) {
    ::SetConsoleMode(*in, inMode);
    return base::fail("this console has no VT mode: the editors need Windows 10 or later");
  }
  const UINT outCP = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(CP_UTF8);
  return std::unique_ptr<tty>(std::make_unique<winTTY>(*in, *out, inMode, outMode, outCP));
}

base::Result<std::unique_ptr<Screen>> Open() {
  auto dev = openTTY(true);
  if (!dev) return std::unexpected(dev.error());
  screen::Caps caps;
  // The console's own sixteen colours: only NO_COLOR is read.
  caps.Colors = terminalColors(std::getenv("NO_COLOR"), nullptr, nullptr, 0);
  caps.AltTap = true;
  caps.OptionChars = false;
  // Its key records carry Shift and Ctrl: Ctrl+Shift+S and Ctrl+H arrive as themselves.
  caps.ExactKeys = true;
  // The console reports the mouse in its own records: no mouse sequences are sent.
  return newScreen(std::move(*dev), std::make_shared<const Terminfo>(ANSI()), caps, true, false);
}

}  // namespace term
