#include "term/tty_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "term/probe.h"
#include "term/screen.h"
#include "term/term.h"

namespace term {
namespace {

// A pseudo-terminal: the test plays the terminal on the master side, the device sits on the
// slave side.
struct Pty {
  // -1 means not open; the destructor skips such a descriptor.
  int master = -1, slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    // The slave opens only after grantpt and unlockpt have run on the master. O_NOCTTY keeps it
    // from becoming the test process's controlling terminal, whose hang-up could kill the tests
    // with SIGHUP.
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  void type(std::string_view s) {
    ASSERT_EQ(::write(master, s.data(), s.size()), ssize_t(s.size()));
  }
  // shown reads what the program wrote, waiting a little for it.
  std::string shown() {
    std::string out;
    pollfd p{master, POLLIN, 0};
    // Every chunk restarts the 200 ms wait, so output may come in pieces. Waiting for end of file
    // instead would hang, since Pty itself keeps the slave open.
    while (::poll(&p, 1, 200) > 0) {
      char buf[4096];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out;
  }
};

std::string readAll(tty& dev) {
  char buf[256];
  std::string got;
  // Stops at the first read that brings bytes, so input that arrives split over two reads comes
  // back only in part.
  for (int i = 0; i < 20 && got.empty(); ++i) {
    auto n = dev.ReadTimeout(buf, 25);
    EXPECT_TRUE(n.has_value());
    if (!n) break;
    got.append(buf, *n);
  }
  return got;
}

TEST(PosixTTY, RawModeAndBack) {
  Pty pty;
  termios before{};
  ::tcgetattr(pty.slave, &before);
  {
    auto dev = newPosixTTY(pty.slave, pty.slave, false);
    ASSERT_TRUE(dev.has_value()) << dev.error().text;
    termios raw{};
    ::tcgetattr(pty.slave, &raw);
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (IXON | IXOFF | ICRNL));
    // With OPOST on, the terminal could turn each \n written into \r\n.
    EXPECT_FALSE(raw.c_oflag & OPOST);
    ASSERT_TRUE((*dev)->Restore());
    termios after{};
    ::tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
  }
  // A device dropped without Restore still gives the modes back.
  {
    // The first device must be gone by now, since a second is refused while one lives; hence the
    // separate blocks.
    auto dev = newPosixTTY(pty.slave, pty.slave, false);
    ASSERT_TRUE(dev.has_value());
  }
  termios after{};
  ::tcgetattr(pty.slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(PosixTTY, KeysArriveAsBytes) {
  Pty pty;
  auto dev = newPosixTTY(pty.slave, pty.slave, false);
  ASSERT_TRUE(dev.has_value());
  char buf[16];
  // Nothing has been typed yet: a timeout is a success with 0 bytes, unlike a hang-up, which is an
  // error.
  auto quiet = (*dev)->ReadTimeout(buf, 10);
  ASSERT_TRUE(quiet.has_value());
  EXPECT_EQ(*quiet, 0u);
  // Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S, Ctrl+Q and Enter come through as they are typed.
  const std::string keys = "\x03\x1a\x1c\x13\x11\r";
  // IXON would swallow \x13 and \x11 as flow control and ICRNL would turn the final \r into \n, so
  // this string fails if either is left on.
  pty.type(keys);
  EXPECT_EQ(readAll(**dev), keys);
  // Output is not translated either.
  ASSERT_TRUE((*dev)->Write("a\nb"));
  EXPECT_EQ(pty.shown(), "a\nb");
  (void)(*dev)->Restore();
}

// A read without a time limit ends when another thread interrupts it (while it waits, or before
// it begins), with nothing read, and the keys that come later are read as ever.
TEST(PosixTTY, AnInterruptEndsAReadWithoutLimit) {
  Pty pty;
  auto dev = newPosixTTY(pty.slave, pty.slave, false);
  ASSERT_TRUE(dev.has_value());
  ASSERT_TRUE((*dev)->Interrupts());
  std::thread cut([&] { (*dev)->Interrupt(); });
  char buf[16];
  auto n = (*dev)->ReadTimeout(buf, -1);
  cut.join();
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 0u);
  pty.type("k");
  EXPECT_EQ(readAll(**dev), "k");
  (*dev)->Interrupt();
  n = (*dev)->ReadTimeout(buf, -1);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 0u);
  (void)(*dev)->Restore();
}

TEST(PosixTTY, SizeAndTheWindowChangeSignal) {
  Pty pty;
  auto dev = newPosixTTY(pty.slave, pty.slave, false);
  ASSERT_TRUE(dev.has_value());
  winsize ws{};
  ws.ws_col = 132;
  ws.ws_row = 43;
  // The kernel sends SIGWINCH only to the foreground group on that terminal, which this process is
  // not in, so the test raises the signal itself.
  ASSERT_EQ(::ioctl(pty.master, TIOCSWINSZ, &ws), 0);
  auto sz = (*dev)->Size();
  ASSERT_TRUE(sz.has_value());
  EXPECT_EQ(sz->w, 132);
  EXPECT_EQ(sz->h, 43);

  ::raise(SIGWINCH);
  ::raise(SIGWINCH);
  std::stop_source stop;
  EXPECT_TRUE((*dev)->Resized().wait(stop.get_token()));
  // Two raises before a wait count as one; a stop ends the next wait.
  std::thread stopper([&] { stop.request_stop(); });
  EXPECT_FALSE((*dev)->Resized().wait(stop.get_token()));
  stopper.join();
  (void)(*dev)->Restore();
}

TEST(PosixTTY, AHungUpTerminalFails) {
  Pty pty;
  auto dev = newPosixTTY(pty.slave, pty.slave, false);
  ASSERT_TRUE(dev.has_value());
  ::close(pty.master);
  // Keeps ~Pty from closing the same number again, which by then could belong to another file.
  pty.master = -1;
  char buf[16];
  auto r = (*dev)->ReadTimeout(buf, 100);
  ASSERT_FALSE(r.has_value());
  // Either text will do, because reading a hung-up terminal can fail outright or report end of
  // file.
  EXPECT_TRUE(r.error().text.starts_with("can't read the terminal") ||
              r.error().text == "the terminal was closed")
      << r.error().text;
  auto w = (*dev)->Write("x");
  ASSERT_FALSE(w.has_value());
  EXPECT_TRUE(w.error().text.starts_with("can't write to the terminal: ")) << w.error().text;
}

TEST(PosixTTY, AScreenOverAHungUpTerminalEndsWithTheError) {
  Pty pty;
  auto dev = newPosixTTY(pty.slave, pty.slave, false);
  ASSERT_TRUE(dev.has_value());
  // The screen is built while the terminal still works, so that the hang-up shows in PollEvent and
  // not here.
  auto s = newScreen(std::move(*dev), std::make_shared<const Terminfo>(ANSI()), {16}, true, true);
  ASSERT_TRUE(s.has_value());
  ::close(pty.master);
  pty.master = -1;
  auto e = (*s)->PollEvent();
  ASSERT_FALSE(e.has_value());
  EXPECT_FALSE(screen::IsEndOfInput(e.error()));
  auto again = (*s)->PollEvent();
  ASSERT_FALSE(again.has_value());
  // The error sticks: polling again reports the same text instead of waiting for input that can't
  // come.
  EXPECT_EQ(again.error().text, e.error().text);
  auto f = (*s)->Flush();
  ASSERT_FALSE(f);
  EXPECT_TRUE(f.error().text.starts_with("can't write to the terminal: ")) << f.error().text;
  EXPECT_FALSE((*s)->Close());
}

// The two devices sit on different terminals, so the limit holds for the process and not per
// terminal.
TEST(PosixTTY, OneDeviceAtATime) {
  Pty a, b;
  auto first = newPosixTTY(a.slave, a.slave, false);
  ASSERT_TRUE(first.has_value());
  auto second = newPosixTTY(b.slave, b.slave, false);
  EXPECT_FALSE(second.has_value());
  // Resets the pointer held inside the result, which destroys the device and makes room for the
  // next.
  first->reset();
  auto third = newPosixTTY(b.slave, b.slave, false);
  EXPECT_TRUE(third.has_value());
}

// runChild runs fn in a child process of its own session, so that the test's terminal (if any)
// is out of reach; it returns the child's exit code.
template <class F>
int runChild(F fn) {
  // A forked child is never a process group leader, which setsid requires. It leaves by _exit so
  // that exit handlers and buffered output copied from the test process don't run twice.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 100 means the child was killed by a signal; the functions passed in return small codes, each
  // naming the step that failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(Open, WithoutATerminal) {
  int code = runChild([] {
    // With both descriptors on /dev/null and no controlling terminal after setsid, Open has
    // nothing to fall back on.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    auto s = Open();
    if (s) return 1;
    return s.error().text == "standard input is not a terminal, and there is none" ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
}

// A terminal played on the master side of a pseudo-terminal: a child of its own session opens the
// slave as its controlling terminal and runs fn, while the test answers the start-up questions
// with answer as soon as they have all come, and keeps all that the child writes.
struct Played {
  int code = 100;
  std::string out;
};
template <class F>
Played play(Pty& pty, std::string_view answer, F fn) {
  const char* name = ::ptsname(pty.master);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int t = ::open(name, O_RDWR);
    ::dup2(t, 0);
    ::dup2(t, 1);
    ::_exit(fn());
  }
  Played p;
  bool answered = false;
  for (;;) {
    pollfd f{pty.master, POLLIN, 0};
    if (::poll(&f, 1, 20) > 0) {
      char buf[4096];
      ssize_t n = ::read(pty.master, buf, sizeof buf);
      if (n > 0) p.out.append(buf, static_cast<std::size_t>(n));
    }
    if (!answered && p.out.find(probeQueries) != std::string::npos) {
      pty.type(answer);
      answered = true;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      p.code = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
      break;
    }
  }
  p.out += pty.shown();
  return p;
}

// Leaves the variables of the colour choice as a case wants them (nullptr: not set).
void setColourEnv(const char* term, const char* noColor, const char* colorTerm) {
  ::setenv("TERM", term, 1);
  if (noColor) {
    ::setenv("NO_COLOR", noColor, 1);
  } else {
    ::unsetenv("NO_COLOR");
  }
  if (colorTerm) {
    ::setenv("COLORTERM", colorTerm, 1);
  } else {
    ::unsetenv("COLORTERM");
  }
}

const std::string mouseOn = "\33[?1000h\33[?1002h\33[?1006h";
const std::string mouseOff = "\33[?1006l\33[?1002l\33[?1000l";

TEST(Open, ColoursFromTheEnvironment) {
  // The terminal answers the device attributes alone, as tmux does: nothing of its colours.
  struct Case {
    const char* name;
    const char *term, *noColor, *colorTerm;
    std::intptr_t colors;
    std::string draws;
  } cases[] = {
      {"256 by name", "xterm-256color", nullptr, nullptr, screen::Colors256,
       "\33[m\33[38;5;231m\33[48;5;19mX"},
      {"an empty NO_COLOR counts for nothing", "xterm", "", nullptr, 16, "\33[m\33[97m\33[44mX"},
      {"NO_COLOR", "xterm-256color", "1", "truecolor", 0, "\33[mX"},
      {"COLORTERM", "xterm", nullptr, "truecolor", screen::ColorsDirect,
       "\33[m\33[38;2;255;255;255m\33[48;2;0;0;170mX"},
      {"COLORTERM 24bit", "screen", nullptr, "24bit", screen::ColorsDirect, "\33[38;2;"},
      {"direct by name", "xterm-direct", nullptr, "", screen::ColorsDirect, "\33[38;2;"},
      {"another COLORTERM", "rxvt", nullptr, "rxvt-xpm", 16, "\33[m\33[97m\33[44mX"},
  };
  for (const auto& c : cases) {
    Pty pty;
    auto p = play(pty, "\33[?1;2c", [&] {
      setColourEnv(c.term, c.noColor, c.colorTerm);
      auto s = Open();
      if (!s) return 1;
      if ((*s)->Caps().Colors != c.colors) return 2;
      (*s)->SetCell(0, 0, {'X', 15, 1, 0});
      if (!(*s)->Flush()) return 3;
      return (*s)->Close() ? 0 : 4;
    });
    ASSERT_EQ(p.code, 0) << c.name;
    EXPECT_NE(p.out.find(c.draws), std::string::npos) << c.name;
  }
}

// What goes to the terminal at open and at close, for the answers of a few terminals (as each
// answered under a virtual X server with its own defaults); the keys typed while it answered ("x"
// before the answers, "y" after) reach the editor in order.
TEST(Open, SetsAndGivesBackTheTerminalsModes) {
  const std::string xterm =
      "\33P1$r2 q\33\\\33[?1036;2$y\33[?1039;2$y\33[>4;0m\33P1$r0;38:2::1:2:3m\33\\"
      "\33[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::string kitty =
      "\33[?0u\33P1$r1 q\33\\\33[?1036;0$y\33[?1039;0$y\33P1$r38:2:1:2:3m\33\\\33[?62;c";
  const std::string urxvt = "\33[?1036;0$y\33[?1039;0$y\33[?1;2c";
  const std::string tmux = "\33[24;3R\33[24;2R\33[24;5R\33[24;3R\33[?1;2c";
  const std::string foot = "\33[?2027;2$y\33[1;3R\33[1;3R\33[1;3R\33[1;2R\33[?62c";
  struct Case {
    const char* name;
    const char* term;
    std::string answer;
    bool exact;
    std::intptr_t colors;
    std::string on, off;
    base::unicode::clusterLayout clusters{};
  } cases[] = {
      {"xterm", "xterm", "x" + xterm + "y", true, screen::ColorsDirect,
       "\33[>4;2m\33[?1036h\33[?1039h", "\33[2 q\33[?25h\33[>4;0m\33[?1036l\33[?1039l"},
      {"kitty", "xterm-kitty", "x" + kitty + "y", true, screen::ColorsDirect, "\33[>1u",
       "\33[1 q\33[?25h\33[<u"},
      {"urxvt: modes it does not know are left alone", "rxvt-unicode-256color", "x" + urxvt + "y",
       false, screen::Colors256, "\33[>4;2m", "\33[0 q\33[?25h\33[>4m"},
      {"the device attributes alone", "screen", "x\33[?1;2cy", false, 16,
       "\33[>4;2m\33[?1036h\33[?1039h", "\33[0 q\33[?25h\33[>4m\33[?1036l\33[?1039l"},
      {"no answer at all", "screen", "xy", false, 16, "\33[>4;2m\33[?1036h\33[?1039h",
       "\33[0 q\33[?25h\33[>4m\33[?1036l\33[?1039l"},
      {"tmux: an emoji sequence laid out as one",
       "tmux-256color",
       "x" + tmux + "y",
       false,
       screen::Colors256,
       "\33[>4;2m\33[?1036h\33[?1039h",
       "\33[0 q\33[?25h\33[>4m\33[?1036l\33[?1039l",
       {.zwjJoins = true}},
      {"grapheme cluster mode, set while open",
       "foot",
       "x" + foot + "y",
       false,
       16,
       "\33[>4;2m\33[?1036h\33[?1039h\33[?2027h",
       "\33[0 q\33[?25h\33[>4m\33[?1036l\33[?1039l\33[?2027l",
       {.vs16Wide = true, .firstOnly = true}},
  };
  for (const auto& c : cases) {
    Pty pty;
    termios before{};
    ::tcgetattr(pty.slave, &before);
    auto p = play(pty, c.answer, [&] {
      setColourEnv(c.term, nullptr, nullptr);
      auto s = Open();
      if (!s) return 1;
      if ((*s)->Caps().ExactKeys != c.exact) return 2;
      if ((*s)->Caps().Colors != c.colors) return 3;
      if ((*s)->Caps().Clusters != c.clusters) return 7;
      (*s)->ShowCursor(0, 0, screen::CursorBlock);
      if (!(*s)->Flush()) return 4;
      for (char want : {'x', 'y'}) {
        auto e = (*s)->PollEvent();
        if (!e || e->Key != screen::KeyRune || e->Rune != want) return 5;
      }
      return (*s)->Close() ? 0 : 6;
    });
    ASSERT_EQ(p.code, 0) << c.name;
    EXPECT_TRUE(p.out.starts_with(std::string(probeQueries) + "\33[?1049h" + c.on +
                                  "\33[?1h\33[?2004h\33[H\33[2J" + mouseOn))
        << c.name;
    EXPECT_TRUE(p.out.ends_with("\33[m" + c.off + "\33[?1l\33[?2004l" + mouseOff + "\33[?1049l"))
        << c.name;
    termios after{};
    ::tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << c.name;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << c.name;
  }
}

TEST(Open, RefusesADumbTerminalWithoutTouchingIt) {
  // An empty TERM is refused like dumb, and its message then ends in (TERM=).
  for (const char* term : {"dumb", ""}) {
    Pty pty;
    termios before{};
    ::tcgetattr(pty.slave, &before);
    const char* name = ::ptsname(pty.master);
    int code = runChild([&] {
      int t = ::open(name, O_RDWR);
      ::dup2(t, 0);
      ::dup2(t, 1);
      ::setenv("TERM", term, 1);
      auto s = Open();
      if (s) return 1;
      return s.error().text == std::string("the terminal can't show a full-screen program (TERM=") +
                                   term + ")"
                 ? 0
                 : 2;
    });
    EXPECT_EQ(code, 0) << term;
    EXPECT_EQ(pty.shown(), "") << term;
    termios after{};
    ::tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << term;
  }
}

}  // namespace
}  // namespace term
