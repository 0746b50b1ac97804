#include "term/tty_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "term/probe.h"
#include "term/term.h"

namespace term {
namespace {

std::string why(int err) {
  std::string s = std::error_code(err, std::generic_category()).message();
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = char(s[0] - 'A' + 'a');
  return s;
}

// A read at least this long may have left more waiting behind it.
constexpr ssize_t largeRead = 1024;

// The write end of the self-pipe that SIGWINCH pokes: a signal handler may do little more.
std::atomic<int> winchFd{-1};

// Job control: SIGTSTP asks for a stop, SIGCONT says the process went on; the size thread, woken
// through the same pipe, does the work, holding the screen's lock so that no frame is cut.
std::atomic<bool> stopAsked{false};
std::atomic<bool> continued{false};

void poke() {
  int fd = winchFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    char b = 0;
    (void)!::write(fd, &b, 1);
  }
}

extern "C" void onWinch(int) {
  int saved = errno;
  poke();
  errno = saved;
}

extern "C" void onJob(int sig) {
  int saved = errno;
  (sig == SIGTSTP ? stopAsked : continued).store(true);
  poke();
  errno = saved;
}

// A fatal signal (a crash, abort from std::terminate, a system call a sandbox forbids, a trap)
// ends the process without closing the screen: the handler gives the terminal back with what
// async-signal-safe calls can do (one write of the farewell bytes, the saved modes) and lets the
// signal take its course, core dump and all. The other signals that end a process are requests
// to end, which the program's shell answers in order.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
char farewellBytes[512];
std::atomic<int> farewellLen{0};
std::atomic<int> fatalIn{-1}, fatalOut{-1};
termios fatalModes;
// What handled each fatal signal before (the default action, or a sanitizer's report), put back
// to take its course once the terminal is given back.
struct sigaction prevFatal[std::size(fatalSignals)];

extern "C" void onFatal(int sig) {
  int out = fatalOut.exchange(-1);
  if (out >= 0) {
    (void)!::write(out, farewellBytes, static_cast<std::size_t>(farewellLen.load()));
    ::tcsetattr(fatalIn.load(), TCSANOW, &fatalModes);
  }
  for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
    if (fatalSignals[i] == sig) ::sigaction(sig, &prevFatal[i], nullptr);
  ::raise(sig);
}

// pipeSignal waits on the self-pipe. A stop pokes the same pipe, so one poll serves both.
class pipeSignal : public resizeSignal {
 public:
  pipeSignal(int r, int w) : r_(r), w_(w) {}
  bool wait(std::stop_token stop) override {
    std::stop_callback wake(stop, [this] {
      char b = 1;
      (void)!::write(w_, &b, 1);
    });
    for (;;) {
      if (stop.stop_requested()) return false;
      pollfd p{r_, POLLIN, 0};
      if (::poll(&p, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      char buf[64];
      while (::read(r_, buf, sizeof buf) > 0) {
      }
      return !stop.stop_requested();
    }
  }

 private:
  int r_, w_;
};

class posixTTY : public tty {
 public:
  posixTTY(int in, int out, bool own, int pr, int pw, int ir, int iw, const termios& saved,
           const struct sigaction& oldWinch)
      : in_(in),
        out_(out),
        own_(own),
        pr_(pr),
        pw_(pw),
        ir_(ir),
        iw_(iw),
        saved_(saved),
        oldWinch_(oldWinch),
        resized_(pr, pw) {}

  ~posixTTY() override {
    if (!restored_) (void)Restore();
    ::close(pr_);
    ::close(pw_);
    ::close(ir_);
    ::close(iw_);
    if (own_) {
      ::close(in_);
      if (out_ != in_) ::close(out_);
    }
  }

  base::Result<std::size_t> ReadTimeout(std::span<char> buf, int ms) override {
    // A signal (the window changing size) cuts the wait short: wait out the rest, since a read
    // that brings nothing tells the decoder that the input has paused.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pollfd p[2] = {{in_, POLLIN, 0}, {ir_, POLLIN, 0}};
    for (;;) {
      int wait = -1;
      if (ms >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        wait = std::max<int>(0, int(left.count()));
      }
      int n = ::poll(p, 2, wait);
      if (n > 0) break;
      if (n == 0) return 0;
      if (errno != EINTR && errno != EAGAIN) {
        return base::fail("can't read the terminal: " + why(errno));
      }
    }
    if (p[1].revents & POLLIN) {
      char drained[64];
      while (::read(ir_, drained, sizeof drained) > 0) {
      }
      if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return 0;
    }
    if (p[0].revents & POLLNVAL) return base::fail("can't read the terminal: " + why(EBADF));
    ssize_t r = ::read(in_, buf.data(), buf.size());
    if (r > 0) {
      // A terminal hands over a few kilobytes a read; when a read brings that much, a paste is
      // coming faster than it is read, and what is already waiting is taken too.
      std::size_t got = static_cast<std::size_t>(r);
      while (r >= largeRead && got < buf.size()) {
        pollfd more{in_, POLLIN, 0};
        if (::poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) break;
        r = ::read(in_, buf.data() + got, buf.size() - got);
        if (r > 0) got += static_cast<std::size_t>(r);
      }
      return got;
    }
    // In raw mode a terminal reads nothing only when it has hung up.
    if (r == 0) return base::fail("the terminal was closed");
    if (errno == EINTR || errno == EAGAIN) return 0;
    return base::fail("can't read the terminal: " + why(errno));
  }

  resizeSignal& Resized() override { return resized_; }

  bool Interrupts() const override { return true; }
  void Interrupt() override {
    char b = 0;
    (void)!::write(iw_, &b, 1);
  }

  job TakeJob() override {
    if (stopAsked.exchange(false)) return job::stop;
    if (continued.exchange(false)) return job::resumed;
    return job::none;
  }

  void Suspend() override {
    (void)::tcsetattr(in_, TCSANOW, &saved_);
    // Stop as the shell expects of a stopped job, by SIGTSTP with its default action; the call
    // returns once the process is continued. The signal goes to this thread (raise), not to the
    // process: another thread could take a process's signal only after the handler is back, and
    // the process would go on, draw its screen again, and stop later on the next signal, leaving
    // the shell a terminal in the editor's modes.
    struct sigaction dfl {
    }, mine{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, &mine);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &mine, nullptr);
    continued.store(false);
  }

  base::Status Resume() override {
    if (::tcsetattr(in_, TCSANOW, &raw_) != 0) {
      return base::fail("can't set the terminal's modes: " + why(errno));
    }
    return base::ok;
  }

  void Farewell(std::string_view bytes) override {
    const std::size_t n = std::min(bytes.size(), sizeof farewellBytes);
    std::copy_n(bytes.data(), n, farewellBytes);
    farewellLen.store(static_cast<int>(n));
  }

  void setRaw(const termios& raw) { raw_ = raw; }

  base::Status Restore() override {
    restored_ = true;
    int fd = pw_;
    if (winchFd.compare_exchange_strong(fd, -1)) {
      ::sigaction(SIGWINCH, &oldWinch_, nullptr);
      ::sigaction(SIGTSTP, &oldTstp_, nullptr);
      ::sigaction(SIGCONT, &oldCont_, nullptr);
      fatalOut.store(-1);
      for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        ::sigaction(fatalSignals[i], &prevFatal[i], nullptr);
    }
    if (::tcsetattr(in_, TCSANOW, &saved_) != 0) {
      return base::fail("can't restore the terminal's modes: " + why(errno));
    }
    return base::ok;
  }

  base::Result<screen::Screen::Dim> Size() override {
    winsize ws{};
    if (::ioctl(out_, TIOCGWINSZ, &ws) != 0) {
      return base::fail("can't get the terminal's size: " + why(errno));
    }
    return screen::Screen::Dim{ws.ws_col, ws.ws_row};
  }

  base::Result<std::size_t> Write(std::string_view b) override {
    std::size_t done = 0;
    while (done < b.size()) {
      ssize_t n = ::write(out_, b.data() + done, b.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{out_, POLLOUT, 0};
        (void)::poll(&p, 1, -1);
      } else if (n < 0 && errno != EINTR) {
        return base::fail("can't write to the terminal: " + why(errno));
      }
    }
    return done;
  }

 private:
  int in_, out_;
  bool own_;
  int pr_, pw_;
  int ir_, iw_;  // the pipe that Interrupt writes to end a read's wait
  termios saved_;
  termios raw_{};
  struct sigaction oldWinch_;

 public:
  // The handlers that were there before the device took the signals over, put back by Restore.
  struct sigaction oldTstp_ {
  }, oldCont_{};

 private:
  pipeSignal resized_;
  bool restored_ = false;
};

}  // namespace

base::Result<std::unique_ptr<tty>> newPosixTTY(int in, int out, bool own) {
  auto closeOwn = [&] {
    if (own) {
      ::close(in);
      if (out != in) ::close(out);
    }
  };
  termios saved{};
  if (::tcgetattr(in, &saved) != 0) {
    int e = errno;
    closeOwn();
    return base::fail("can't read the terminal's modes: " + why(e));
  }
  int p[2];
  if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) != 0) {
    int e = errno;
    closeOwn();
    return base::fail("can't make a pipe for the window size: " + why(e));
  }
  int ip[2];
  if (::pipe2(ip, O_NONBLOCK | O_CLOEXEC) != 0) {
    int e = errno;
    ::close(p[0]);
    ::close(p[1]);
    closeOwn();
    return base::fail("can't make a pipe for reading the terminal: " + why(e));
  }
  int none = -1;
  if (!winchFd.compare_exchange_strong(none, p[1])) {
    for (int fd : {p[0], p[1], ip[0], ip[1]})
      ::close(fd);
    closeOwn();
    return base::fail("the terminal is already open");
  }
  struct sigaction sa {
  }, old{};
  sa.sa_handler = onWinch;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGWINCH, &sa, &old);
  // From here the device restores whatever it changed when it is destroyed.
  auto dev = std::make_unique<posixTTY>(in, out, own, p[0], p[1], ip[0], ip[1], saved, old);
  stopAsked.store(false);
  continued.store(false);
  sa.sa_handler = onJob;
  ::sigaction(SIGTSTP, &sa, &dev->oldTstp_);
  ::sigaction(SIGCONT, &sa, &dev->oldCont_);
  fatalModes = saved;
  fatalIn.store(in);
  fatalOut.store(out);
  struct sigaction fa {};
  fa.sa_handler = onFatal;
  fa.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&fa.sa_mask);
  for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
    ::sigaction(fatalSignals[i], &fa, &prevFatal[i]);

  // Raw mode: every key arrives as its bytes, at once, unechoed. Ctrl+C, Ctrl+Z and Ctrl+\ are
  // keys, not signals; Ctrl+S and Ctrl+Q are keys, not flow control; Enter stays CR.
  termios raw = saved;
  raw.c_iflag &=
      ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(in, TCSANOW, &raw) != 0) {
    return base::fail("can't set the terminal's modes: " + why(errno));
  }
  dev->setRaw(raw);
  return std::unique_ptr<tty>(std::move(dev));
}

base::Result<std::unique_ptr<tty>> openPosixTTY() {
  if (::isatty(0) && ::isatty(1)) return newPosixTTY(0, 1, false);
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return base::fail("standard input is not a terminal, and there is none");
  return newPosixTTY(fd, fd, true);
}

base::Result<std::unique_ptr<Screen>> Open() {
  // A terminal that names itself dumb, or gives an empty name, cannot move its cursor or clear
  // its screen: refuse before anything is written to it or its modes are touched.
  const char* t = std::getenv("TERM");
  if (t && (*t == '\0' || std::string_view(t) == "dumb")) {
    return base::fail(std::string("the terminal can't show a full-screen program (TERM=") + t +
                      ")");
  }
  auto dev = openPosixTTY();
  if (!dev) return std::unexpected(dev.error());
  // Long enough for a terminal across a network to answer, short enough not to be noticed where
  // one answers nothing.
  auto start = probe(**dev, std::chrono::milliseconds(250));
  const termAnswers& a = start.answers;
  screen::Caps caps;
  caps.Colors = terminalColors(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), t, a.colors);
  // A byte-stream terminal never reports Alt on its own: Esc or F10 reach the menus.
  caps.AltTap = false;
  caps.OptionChars = false;
  // Either protocol, once the terminal has shown that it knows it, sends the keys apart.
  caps.ExactKeys = a.kittyFlags.has_value() || a.otherKeys.has_value();
  caps.Clusters = layoutFrom(a);
  return newScreen(std::move(*dev), std::make_shared<const Terminfo>(ANSI()), caps, true, true,
                   std::move(start));
}

}  // namespace term
