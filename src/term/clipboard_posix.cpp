#include "term/clipboard_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "term/term.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the tool
// inherits the editor's environment.
extern char** environ;

namespace term {
namespace {

using clock = std::chrono::steady_clock;

// What Get takes from a tool at most; the editor itself keeps far less of a pasted text.
constexpr std::size_t readMax = 8u << 20;

// args leaves out the program's own name, which runTool puts in front. The pointers are borrowed,
// here from string literals.
struct tool {
  const char* name;
  std::vector<const char*> args;
};

enum class use { read, write, readPrimary };

std::vector<tool> tools(const clipboardEnv& env, use u) {
  std::vector<tool> t;
  if (!env.waylandDisplay.empty()) {
    switch (u) {
      case use::read:
        t.push_back({"wl-paste", {"--no-newline", "--type", "text"}});
        break;
      case use::write:
        t.push_back({"wl-copy", {}});
        break;
      case use::readPrimary:
        t.push_back({"wl-paste", {"--primary", "--no-newline", "--type", "text"}});
        break;
    }
  }
  if (!env.display.empty()) {
    const bool reading = u != use::write;
    const char* selection = u == use::readPrimary ? "primary" : "clipboard";
    t.push_back({"xclip", {"-selection", selection, reading ? "-out" : "-in"}});
    t.push_back(
        {"xsel",
         {u == use::readPrimary ? "--primary" : "--clipboard", reading ? "--output" : "--input"}});
  }
  return t;
}

// findTool looks for an executable file on the search path. Empty entries (the current folder)
// are skipped: the clipboard must not run a program that happens to lie in the user's folder.
std::optional<std::string> findTool(std::string_view name, std::string_view path) {
  while (!path.empty()) {
    auto colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    path = colon == std::string_view::npos ? "" : path.substr(colon + 1);
    // Relative entries are skipped along with empty ones: of "/usr/bin::bin:/bin" only "/usr/bin"
    // and "/bin" are searched.
    if (dir.empty() || dir[0] != '/') continue;
    std::string full = std::string(dir) + "/" + std::string(name);
    struct stat st;
    // The regular-file test is needed because access with X_OK also succeeds on a folder that may
    // be searched.
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(full.c_str(), X_OK) == 0) {
      return full;
    }
  }
  return std::nullopt;
}

// Owns one file descriptor, with -1 for none. Declaring the moves removes the copies, so no two
// objects close the same number.
class fd {
 public:
  fd() = default;
  explicit fd(int v) : v_(v) {}
  fd(fd&& o) noexcept : v_(std::exchange(o.v_, -1)) {}
  fd& operator=(fd&& o) noexcept {
    reset();
    v_ = std::exchange(o.v_, -1);
    return *this;
  }
  ~fd() { reset(); }
  void reset() {
    if (v_ >= 0) ::close(v_);
    v_ = -1;
  }
  int get() const { return v_; }

 private:
  int v_ = -1;
};

struct ran {
  bool exitedZero = false;
  std::string out;
  bool late = false;  // still at work at the deadline, and left to finish on its own
};

// How long a tool left to finish on its own may go on before it is stopped after all: one that
// has not ended by then is hung, and the clipboard is better tried afresh at the next copy.
constexpr auto lateLimit = std::chrono::seconds(30);

// toolRun is a started tool and the pipes to it: the input still to be written and the output
// collected so far.
struct toolRun {
  pid_t pid = -1;
  fd in, out;
  const std::string* input = nullptr;  // the caller's text; `kept` once the tool is left to finish
  std::string kept;
  std::size_t written = 0;
  ran r;

  std::string_view rest() const { return std::string_view(input ? *input : kept).substr(written); }

  // pump writes and reads until the tool has both pipes closed or the deadline passes; false for
  // the deadline.
  bool pump(clock::time_point deadline, bool& gotPipe) {
    while (in.get() >= 0 || out.get() >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
      if (left.count() <= 0) return false;
      pollfd p[2];
      int n = 0, inIdx = -1, outIdx = -1;
      if (in.get() >= 0) {
        inIdx = n;
        p[n++] = {in.get(), POLLOUT, 0};
      }
      if (out.get() >= 0) {
        outIdx = n;
        p[n++] = {out.get(), POLLIN, 0};
      }
      if (::poll(p, n, int(left.count())) < 0 && errno != EINTR) break;
      if (inIdx >= 0 && p[inIdx].revents) {
        const std::string_view left = rest();
        ssize_t w = ::write(in.get(), left.data(), left.size());
        if (w > 0) written += std::size_t(w);
        if (w < 0 && errno == EPIPE) gotPipe = true;
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || rest().empty()) in.reset();
      }
      if (outIdx >= 0 && p[outIdx].revents) {
        char buf[65536];
        ssize_t got = ::read(out.get(), buf, sizeof buf);
        if (got > 0 && r.out.size() < readMax) {
          r.out.append(buf, std::min(std::size_t(got), readMax - r.out.size()));
        }
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) out.reset();
      }
    }
    return true;
  }

  // reap waits for the tool to end until the deadline, and stops it there; false for the
  // deadline.
  bool reap(clock::time_point deadline, int& status) {
    for (bool late = false;;) {
      pid_t w = ::waitpid(pid, &status, WNOHANG);
      if (w == pid || (w < 0 && errno != EINTR)) return !late;
      if (w == 0 && !late && clock::now() >= deadline) {
        late = true;
        ::kill(pid, SIGKILL);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(late ? 1 : 2));
    }
  }
};

// leaveToFinish hands a tool that did not finish in time to a thread of its own, which gives it
// the rest of its input and waits for it, so that the editor goes on meanwhile (a tool may be
// slow to reach a display, or wait for a clipboard manager). What it prints is no longer wanted:
// its output pipe is closed, which ends a reading tool at its next write. `busy` counts the tools
// still at work.
void leaveToFinish(toolRun run, const std::shared_ptr<std::atomic<int>>& busy) {
  const pid_t pid = run.pid;
  run.out.reset();
  bool counted = false;
  try {
    if (run.in.get() >= 0) {
      run.kept = std::string(run.rest());
      run.input = nullptr;
      run.written = 0;
    }
    busy->fetch_add(1);
    counted = true;
    // Started while SIGPIPE is held back on this thread, the new thread holds it back too.
    std::thread([run = std::move(run), busy]() mutable {
      bool gotPipe = false;
      int status = 0;
      const auto deadline = clock::now() + lateLimit;
      if (!run.pump(deadline, gotPipe)) run.in.reset();
      run.reap(deadline, status);
      busy->fetch_sub(1);
    }).detach();
    return;
  } catch (const std::exception&) {
    // No memory for the rest of the text, or no thread: the tool is stopped here.
  }
  if (counted) busy->fetch_sub(1);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// runTool starts a program without a shell, gives it input on its standard input (when input is
// set), collects its standard output (when wanted), and waits for it until the deadline. A tool
// still at work then is left to finish on its own (leaveToFinish), and the result says it is late.
// Its
// standard error goes nowhere: the terminal is showing the editor.
base::Result<ran> runTool(const std::string& path, const tool& t, const std::string* input,
                          bool wantOutput, int timeoutMs,
                          const std::shared_ptr<std::atomic<int>>& busy) {
  auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
  fd devnull(::open("/dev/null", O_RDWR | O_CLOEXEC));
  int inP[2] = {-1, -1}, outP[2] = {-1, -1};
  if (devnull.get() < 0) return base::fail("can't open /dev/null");
  if (input && ::pipe2(inP, O_CLOEXEC) != 0) return base::fail("can't make a pipe");
  fd inR(inP[0]), inW(inP[1]);
  if (wantOutput && ::pipe2(outP, O_CLOEXEC) != 0) return base::fail("can't make a pipe");
  fd outR(outP[0]), outW(outP[1]);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, input ? inR.get() : devnull.get(), 0);
  posix_spawn_file_actions_adddup2(&fa, wantOutput ? outW.get() : devnull.get(), 1);
  posix_spawn_file_actions_adddup2(&fa, devnull.get(), 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(t.name));
  for (const char* a : t.args)
    argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  toolRun run;
  int err = ::posix_spawn(&run.pid, path.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return base::fail("can't start " + std::string(t.name));
  inR.reset();
  outW.reset();
  run.out = std::move(outR);
  if (input && !input->empty()) {
    run.in = std::move(inW);
    run.input = input;
    ::fcntl(run.in.get(), F_SETFL, O_NONBLOCK);
  }
  inW.reset();

  // A tool that stops reading early must not kill the editor with SIGPIPE: block it on this
  // thread while writing, and take back one that arrived.
  sigset_t pipeSet, oldMask;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
  bool gotPipe = false;
  bool late = !run.pump(deadline, gotPipe);
  int status = 0;
  if (!late) {
    // Both pipes closed: a tool that has not ended by the deadline is waited for no longer.
    while (true) {
      pid_t w = ::waitpid(run.pid, &status, WNOHANG);
      if (w == run.pid || (w < 0 && errno != EINTR)) break;
      if (w == 0 && clock::now() >= deadline) {
        late = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (late) leaveToFinish(std::move(run), busy);
  if (gotPipe) {
    timespec zero{0, 0};
    (void)::sigtimedwait(&pipeSet, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);

  if (late) return ran{.exitedZero = false, .out = {}, .late = true};
  run.r.exitedZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return std::move(run.r);
}

class posixClipboard : public screen::Clipboard {
 public:
  posixClipboard(clipboardEnv env, rawSender send) : env_(std::move(env)), send_(std::move(send)) {}

  base::Result<std::string> Get() override {
    if (busy_->load() > 0) return base::fail(stillBusy);
    bool failed = false;
    for (const auto& t : tools(env_, use::read)) {
      auto path = findTool(t.name, env_.path);
      if (!path) continue;
      auto r = runTool(*path, t, nullptr, true, env_.timeoutMs, busy_);
      if (!r) {
        failed = true;
        continue;
      }
      // One that is late is left alone, and so are the others: the editor has waited enough.
      if (r->late) return base::fail(tookTooLong(t));
      // A tool fails when the clipboard holds no text: that is an empty clipboard, not an error.
      if (r->exitedZero) return std::move(r->out);
    }
    if (failed) return base::fail("can't read the clipboard");
    return std::string();
  }

  base::Result<std::string> GetPrimary() override {
    // Unlike the clipboard, a selection that no tool could read is no text to paste: the middle
    // button then does nothing.
    if (busy_->load() > 0) return base::fail("no primary selection");
    for (const auto& t : tools(env_, use::readPrimary)) {
      auto path = findTool(t.name, env_.path);
      if (!path) continue;
      auto r = runTool(*path, t, nullptr, true, env_.timeoutMs, busy_);
      if (r && r->exitedZero) return std::move(r->out);
      if (r && r->late) break;
    }
    return base::fail("no primary selection");
  }

  bool Reaches() const override {
    for (const auto& t : tools(env_, use::write)) {
      if (findTool(t.name, env_.path)) return true;
    }
    return takesOsc52(env_);
  }

  base::Status Set(const std::string& text) override {
    bool delivered = false;
    std::string late;
    if (busy_->load() > 0) late = stillBusy;
    for (const auto& t : tools(env_, use::write)) {
      if (!late.empty()) break;
      auto path = findTool(t.name, env_.path);
      if (!path) continue;
      auto r = runTool(*path, t, &text, false, env_.timeoutMs, busy_);
      if (r && r->exitedZero) {
        delivered = true;
        break;
      }
      if (r && r->late) late = tookTooLong(t);
    }
    if (text.size() > osc52Max) {
      if (delivered) return base::ok;
      if (!late.empty()) return base::fail(late);
      return base::fail("the text is too long for the terminal's clipboard");
    }
    if (send_ && send_(osc52(text))) delivered = true;
    if (!delivered) return base::fail(late.empty() ? "can't write the clipboard" : late);
    return base::ok;
  }

 private:
  static std::string tookTooLong(const tool& t) {
    return std::string(t.name) + " did not answer in time";
  }
  // Short, to fit the status line after "The computer's clipboard can't be used: ".
  inline static const std::string stillBusy = "its tool is still busy";
  clipboardEnv env_;
  rawSender send_;
  // The tools left to finish on their own (runTool): while one is at work, no other is started,
  // so that a hung one does not hold up every copy and paste, nor pile up.
  std::shared_ptr<std::atomic<int>> busy_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace

// Base64 turns three bytes into four digits and pads the rest with "=": "Hi" is 0x48 0x69, so v is
// 0x486900, its 6-bit groups are 18, 6 and 36, and the result is "SGk=".
std::string osc52(std::string_view text) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\33]52;c;";
  out.reserve(out.size() + (text.size() + 2) / 3 * 4 + 1);
  std::size_t i = 0;
  // Without the cast, a byte from 0x80 up could be negative where char is signed, and would spoil
  // the bits beside it.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (; i + 3 <= text.size(); i += 3) {
    unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  if (std::size_t rest = text.size() - i; rest > 0) {
    unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += rest == 2 ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  out += '\a';
  return out;
}

bool takesOsc52(const clipboardEnv& env) {
  // Inside tmux or GNU screen the sequence reaches the multiplexer, which passes it on only when
  // set up to; whatever terminal the multiplexer runs in says nothing of that.
  if (!env.tmux.empty() || !env.sty.empty()) return false;
  const std::string_view term = env.term;
  if (term.starts_with("screen") || term.starts_with("tmux")) return false;
  for (std::string_view name :
       {"xterm-kitty", "xterm-ghostty", "foot", "alacritty", "wezterm", "contour"}) {
    if (term.starts_with(name)) return true;
  }
  for (std::string_view program : {"WezTerm", "iTerm.app", "ghostty", "vscode"}) {
    if (env.termProgram == program) return true;
  }
  return !env.kittyWindowId.empty();
}

clipboardEnv currentClipboardEnv() {
  auto get = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  clipboardEnv env;
  env.waylandDisplay = get("WAYLAND_DISPLAY");
  env.display = get("DISPLAY");
  env.path = get("PATH");
  env.term = get("TERM");
  env.termProgram = get("TERM_PROGRAM");
  env.kittyWindowId = get("KITTY_WINDOW_ID");
  env.tmux = get("TMUX");
  env.sty = get("STY");
  return env;
}

std::unique_ptr<screen::Clipboard> newPosixClipboard(clipboardEnv env, rawSender send) {
  return std::make_unique<posixClipboard>(std::move(env), std::move(send));
}

// The sender holds a reference to scr, so the screen must outlive the clipboard returned here.
std::unique_ptr<screen::Clipboard> NewClipboard(Screen& scr) {
  return newPosixClipboard(currentClipboardEnv(),
                           [&scr](std::string_view b) { return scr.WriteRaw(b); });
}

}  // namespace term
