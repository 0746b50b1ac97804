// wincheck.exe EDIT_EXE OUTDIR [SESSION]: runs edit.exe through every session of sessions.h (or
// the one named), each in a console of its own, 80 x 25; feeds it the sessions' events as
// console input records, and records what the console passes on of its output: OUTDIR/NAME.vt
// holds the bytes, OUTDIR/NAME.steps two numbers a step, the length of the recording before its
// events were given and once the screen was still. wincheck_compare replays the recordings.
//
// Why a pseudo console, and a recording rather than the console's own buffer, under Wine (8.0):
//  - A process started without a Unix terminal has no console, and AllocConsole makes one that
//    needs a display for its window; there is none here.
//  - A console on a Unix terminal (a tmux pane) draws its buffer into that terminal, mixed with
//    the program's sequences: what the pane shows is not what the program drew.
//  - The console's buffer cannot be read back for the screen: Wine's console does not interpret
//    the sequences of a program in virtual-terminal mode, it keeps them in the buffer as text
//    (ReadConsoleOutputW gives ESC [ 2 J and the rest as characters; noteBuffer says so once).
//  - A pseudo console runs headless and passes that text on to its pipe, so the program's bytes
//    are all there, cut into rows of the buffer (wineconsole.h takes the cuts out again).
// The check attaches itself to the pseudo console once edit.exe runs in it (FreeConsole, then
// AttachConsole), so that WriteConsoleInputW puts records into the input edit.exe reads; a size
// change is made on the console itself, since Wine takes none from ResizePseudoConsole.
//
// Once the steps are done, OUTDIR/NAME.end tells whether edit.exe was still running, and for a
// session that ends in order how: the control notification is given to edit.exe as Windows gives
// it, by a thread started in it at CtrlRoutine (Wine 8 sends none for a closed pseudo console or
// console window, and GenerateConsoleCtrlEvent does not send Ctrl+Break), and the file holds the
// exit code, the milliseconds from the notification to the end, and the console's modes and
// output code page afterwards. edit.exe keeps its recovery copies in NAME\appdata.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "wincheck/records.h"
#include "wincheck/sessions.h"

namespace {

using clock_ = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::wstring wide(const std::string& s) {
  std::wstring w(s.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                    static_cast<int>(w.size()));
  w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return w;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
                  n == bytes.size();
  CloseHandle(h);
  return ok;
}

void fail(const char* what) {
  std::fprintf(stderr, "wincheck: %s (error %lu)\n", what, GetLastError());
  std::exit(1);
}

// recorder collects the pseudo console's output on its own thread.
class recorder {
 public:
  explicit recorder(HANDLE pipe) : pipe_(pipe), thread_([this] { run(); }) {}
  ~recorder() { thread_.join(); }

  std::size_t size() {
    std::lock_guard l(mu_);
    return bytes_.size();
  }
  std::string bytes() {
    std::lock_guard l(mu_);
    return bytes_;
  }

  // waitDrawn waits (at most 20 seconds) until the recording has grown past `from` by whole
  // writes holding `mark`, and nothing more has come for a moment. Every event makes edit.exe
  // flush once, and the console host ends each write it passes on by turning its own cursor on,
  // so a still recording that ends so holds the event's frame, however slowly Wine drew it.
  bool waitDrawn(std::size_t from, std::string_view mark) {
    const auto start = clock_::now();
    for (;;) {
      {
        std::lock_guard l(mu_);
        // The host cuts the text into rows anywhere, even inside the mark.
        std::string since = bytes_.substr(std::min(from, bytes_.size()));
        for (std::size_t at; (at = since.find("\r\n")) != std::string::npos;)
          since.erase(at, 2);
        const bool grown = since.find(mark) != std::string::npos &&
                           std::string_view(bytes_).ends_with(hostCursorOn);
        if (grown && clock_::now() - last_.load() > 250ms) return true;
      }
      if (clock_::now() - start > 20s) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

  // waitStill waits until nothing more has come for half a second, at most 5 seconds.
  void waitStill() {
    const auto start = clock_::now();
    while (clock_::now() - last_.load() < 500ms && clock_::now() - start < 5s)
      std::this_thread::sleep_for(20ms);
  }

  static constexpr std::string_view hostCursorOn = "\33[?25h";

 private:
  void run() {
    char buf[8192];
    DWORD n = 0;
    while (ReadFile(pipe_, buf, sizeof buf, &n, nullptr) && n > 0) {
      std::lock_guard l(mu_);
      bytes_.append(buf, n);
      last_ = clock_::now();
    }
  }

  HANDLE pipe_;
  std::mutex mu_;
  std::string bytes_;
  std::atomic<clock_::time_point> last_{clock_::now()};
  std::thread thread_;
};

// late says that edit.exe drew nothing for an event in time; the comparison then shows where.
void late(const std::string& session, const std::string& snap) {
  std::fprintf(stderr, "wincheck: %s: edit.exe drew nothing in 20 seconds (before \"%s\")\n",
               session.c_str(), snap.c_str());
}

// resizeConsole changes the console's size as a person does by resizing its window: the buffer
// and the window together (the buffer may never be smaller than the window, hence the order).
// Wine's console host takes no size from ResizePseudoConsole.
void resizeConsole(SHORT cols, SHORT rows) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info))
    fail("can't read the console's size");
  const SMALL_RECT win{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  const bool ok = cols >= info.dwSize.X ? SetConsoleScreenBufferSize(out, COORD{cols, rows}) &&
                                              SetConsoleWindowInfo(out, TRUE, &win)
                                        : SetConsoleWindowInfo(out, TRUE, &win) &&
                                              SetConsoleScreenBufferSize(out, COORD{cols, rows});
  if (!ok) fail("can't resize the console");
  CloseHandle(out);
}

// noteBuffer says once what the console's own buffer holds after edit.exe's first screen: under
// Wine the sequences as text, which is why the screens are taken from the recording.
void noteBuffer() {
  static bool noted = false;
  if (noted) return;
  noted = true;
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  CHAR_INFO row[wincheck::startCols];
  SMALL_RECT r{0, 0, wincheck::startCols - 1, 0};
  if (out != INVALID_HANDLE_VALUE &&
      ReadConsoleOutputW(out, row, COORD{wincheck::startCols, 1}, COORD{0, 0}, &r)) {
    bool escapes = false;
    for (const auto& c : row)
      escapes = escapes || c.Char.UnicodeChar == 0x1B;
    std::fprintf(stderr, "the console's buffer %s\n",
                 escapes ? "holds the escape sequences as text: the screens come from the recording"
                         : "holds no escape sequences: this console interprets them");
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
}

// environment is this process's environment with LocalAppData, where edit.exe keeps its
// recovery copies, set to `appdata`.
std::wstring environment(const std::wstring& appdata) {
  std::wstring env;
  wchar_t* all = GetEnvironmentStringsW();
  for (const wchar_t* v = all; *v; v += wcslen(v) + 1) {
    if (_wcsnicmp(v, L"LocalAppData=", 13) != 0) env.append(v).push_back(L'\0');
  }
  FreeEnvironmentStringsW(all);
  env.append(L"LocalAppData=" + appdata).push_back(L'\0');
  env.push_back(L'\0');
  return env;
}

// notify gives edit.exe a console control notification as Windows does: a thread of its own at
// CtrlRoutine runs its handlers. System DLLs sit at the same address in every process.
bool notify(HANDLE process, DWORD type) {
  auto* routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (!routine) return false;
  HANDLE t = CreateRemoteThread(process, nullptr, 0, routine,
                                reinterpret_cast<void*>(static_cast<ULONG_PTR>(type)), 0, nullptr);
  if (!t) return false;
  CloseHandle(t);
  return true;
}

// finish ends edit.exe as the session says and tells how in NAME.end's lines.
std::string finish(const wincheck::session& s, const PROCESS_INFORMATION& pi, recorder& rec) {
  const bool running = WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;
  std::string end = "running " + std::to_string(running) + "\n";
  if (!running || s.end == wincheck::ending::killed) {
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    return end;
  }
  const auto start = clock_::now();
  if (!notify(pi.hProcess,
              s.end == wincheck::ending::ctrlBreak ? CTRL_BREAK_EVENT : CTRL_CLOSE_EVENT)) {
    fail("can't give edit.exe a control notification");
  }
  const bool ended = WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_::now() - start);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  if (!ended) {
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  // Its last lines, which the console passes on as it draws them.
  rec.waitStill();
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD inMode = 0, outMode = 0;
  GetConsoleMode(in, &inMode);
  GetConsoleMode(out, &outMode);
  CloseHandle(in);
  CloseHandle(out);
  end += "ended " + std::to_string(ended) + "\nexit " + std::to_string(code) + "\nms " +
         std::to_string(took.count()) + "\ninput mode " + std::to_string(inMode) +
         "\noutput mode " + std::to_string(outMode) + "\ncode page " +
         std::to_string(GetConsoleOutputCP()) + "\n";
  return end;
}

void runSession(const wincheck::session& s, const std::wstring& exe, const std::wstring& out) {
  const std::wstring work = out + L"\\" + wide(s.name);
  CreateDirectoryW(work.c_str(), nullptr);
  for (const auto& f : s.files) {
    if (!writeFile(work + L"\\" + wide(f.name), f.text)) fail("can't write a session's file");
  }

  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, nullptr, 0) || !CreatePipe(&outRead, &outWrite, nullptr, 0))
    fail("can't make the pipes");
  HPCON pc;
  if (FAILED(CreatePseudoConsole(COORD{wincheck::startCols, wincheck::startRows}, inRead, outWrite,
                                 0, &pc)))
    fail("can't make a pseudo console");
  // The console host holds its own copies: ours would keep the output open after it ends.
  CloseHandle(inRead);
  CloseHandle(outWrite);

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attrs(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrs.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, pc, sizeof pc,
                                 nullptr, nullptr))
    fail("can't give edit.exe the pseudo console");
  // What edit.exe prints on its standard error at the end goes to NAME.err; its input and output
  // are the console's own devices, which it opens when its standard handles are none.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE err = CreateFileW((out + L"\\" + wide(s.name) + L".err").c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  if (err == INVALID_HANDLE_VALUE) fail("can't make the file for edit.exe's standard error");
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdError = err;
  si.lpAttributeList = list;
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!s.open.empty()) cmd += L" " + wide(s.open);
  std::wstring env = environment(work + L"\\appdata");
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, env.data(),
                      work.c_str(), &si.StartupInfo, &pi))
    fail("can't start edit.exe");
  CloseHandle(err);

  recorder rec(outRead);
  FreeConsole();
  // The console is edit.exe's only once Wine has started it there: try for a while.
  bool attached = false;
  for (int i = 0; i < 400 && !attached; ++i) {
    attached = AttachConsole(pi.dwProcessId);
    if (!attached) std::this_thread::sleep_for(25ms);
  }
  if (!attached) fail("can't attach to edit.exe's console");
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) fail("can't open the console's input");

  std::string steps;
  // The first frame shows the cursor: edit.exe's own ESC [ ? 25 h, the end of its synchronized
  // frame, then the host's.
  if (!rec.waitDrawn(0, "\33[?25h\33[?2026l\33[?25h")) late(s.name, "the first screen");
  noteBuffer();
  for (const auto& st : s.steps) {
    const std::size_t before = rec.size();
    for (const auto& w : st.windows) {
      const std::size_t from = rec.size();
      DWORD n = 0;
      if (!WriteConsoleInputW(in, w.records.data(), static_cast<DWORD>(w.records.size()), &n) ||
          n != w.records.size())
        fail("can't write the console's input");
      if (!w.drawn) {
        // Read apart from what follows, which is the point of giving it alone.
        std::this_thread::sleep_for(300ms);
      } else if (!rec.waitDrawn(from, recorder::hostCursorOn)) {
        late(s.name, st.snap);
      }
    }
    for (const auto& e : st.windows.empty() ? st.events : std::vector<screen::Event>{}) {
      const std::size_t from = rec.size();
      if (e.Resize) {
        resizeConsole(static_cast<SHORT>(e.X), static_cast<SHORT>(e.Y));
      } else {
        const auto records = wincheck::consoleRecords(e);
        DWORD n = 0;
        if (!WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &n) ||
            n != records.size())
          fail("can't write the console's input");
      }
      // One event at a time: a frame taken while edit.exe still works on an earlier event
      // would differ from the Linux build's for no fault of either.
      if (!rec.waitDrawn(from, recorder::hostCursorOn)) late(s.name, st.snap);
    }
    steps += std::to_string(before) + " " + std::to_string(rec.size()) + "\n";
  }

  CloseHandle(in);
  const std::string end = finish(s, pi, rec);
  FreeConsole();
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  ClosePseudoConsole(pc);
  CloseHandle(inWrite);
  std::this_thread::sleep_for(100ms);
  if (!writeFile(out + L"\\" + wide(s.name) + L".vt", rec.bytes()) ||
      !writeFile(out + L"\\" + wide(s.name) + L".steps", steps) ||
      !writeFile(out + L"\\" + wide(s.name) + L".end", end))
    fail("can't write the recording");
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: wincheck EDIT_EXE OUTDIR [SESSION]\n");
    return 2;
  }
  for (const auto& s : wincheck::sessions()) {
    if (argc == 4 && wide(s.name) != argv[3]) continue;
    runSession(s, argv[1], argv[2]);
  }
  return 0;
}
