// ptykeys: editors' answers to keys, timed where a terminal would see them. Each program runs in
// a pseudo terminal of 80 x 25 of its own that this harness holds; keys are written to the
// terminal's input and the clock stops when the program's answer comes out of it, with nothing (no
// terminal emulator, no multiplexer) in between. Every measurement is taken of each program in
// turn, in a new order each time, so that what else the machine does meanwhile falls on all of
// them alike. It prints one line per measurement, in microseconds:
//
//   NAME echo FIRST LAST   one key typed while the program was idle: the first bytes of its
//                          answer, and the last before a quiet of --gap ms
//   NAME burst TOTAL       --burst-keys keys written at once, until the last byte of the answer
//   NAME jump TOTAL        Ctrl+End, until the last byte of the answer (then Ctrl+Home, not timed)
//   NAME cpu-echo CPU      the processor time the program took per key typed one at a time (all
//   NAME cpu-burst CPU     its threads, the Enters between lines included), and per key of a burst
//
// Typed keys are letters on lines of their own: the warm-up opens an empty line at the top, and
// an Enter (not timed) ends each line of 50 letters, so no row scrolls sideways. A burst is such
// text too, as a terminal sends a paste it does not bracket.
//
// Each program is NAME=COMMAND, given FILE as its last argument. NAME= with no command runs, in
// place of an editor, the least that any editor must do: it echoes what it reads in one write, and
// answers Ctrl+End and Ctrl+Home with a whole screen of FILE's last or first lines. What that
// measures is the cost of the terminal and of this harness: the floor.
//
// usage: ptykeys [--keys N] [--bursts N] [--burst-keys N] [--jumps N] [--gap MS] FILE
//                NAME=COMMAND...
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;

constexpr std::string_view ctrlEnd = "\33[1;5F";
constexpr std::string_view ctrlHome = "\33[1;5H";
constexpr int cols = 80, rows = 25;
constexpr int lineKeys = 50;  // letters typed on one line before an Enter

double micros(clk::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "ptykeys: %s\n", why.c_str());
  std::exit(1);
}

// ---- The floor: an "editor" that does nothing but answer.

std::string screenOf(const std::vector<std::string>& lines) {
  std::string s = "\33[?25l\33[H";
  for (int r = 0; r < rows; ++r) {
    std::string l = r < static_cast<int>(lines.size()) ? lines[r] : "";
    l.resize(cols, ' ');
    s += "\33[" + std::to_string(r + 1) + ";1H" + l;
  }
  return s + "\33[1;1H\33[?25h";
}

[[noreturn]] void floorLoop(const std::string& file) {
  std::vector<std::string> all;
  {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
      all.push_back(l);
  }
  const std::vector<std::string> first(all.begin(),
                                       all.begin() + std::min<std::size_t>(rows, all.size()));
  const std::vector<std::string> last(all.end() - std::min<std::size_t>(rows, all.size()),
                                      all.end());
  const std::string top = screenOf(first), end = screenOf(last);
  termios t{};
  tcgetattr(0, &t);
  cfmakeraw(&t);
  tcsetattr(0, TCSANOW, &t);
  if (write(1, top.data(), top.size()) < 0) std::_Exit(1);
  char buf[4096];
  for (;;) {
    const ssize_t n = read(0, buf, sizeof buf);
    if (n <= 0) std::_Exit(0);
    const std::string_view got(buf, static_cast<std::size_t>(n));
    std::string_view out = got;
    if (got.find(ctrlEnd) != got.npos) out = end;
    if (got.find(ctrlHome) != got.npos) out = top;
    if (write(1, out.data(), out.size()) < 0) std::_Exit(1);
  }
}

// ---- The terminal side.

class terminal {
 public:
  explicit terminal(int fd = -1) : fd_(fd) {}

  void send(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = write(fd_, keys.data(), keys.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) die(std::string("can't write to the terminal: ") + std::strerror(errno));
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // read waits at most ms for output and takes what there is; false when nothing came.
  bool read(int ms) {
    pollfd p{fd_, POLLIN, 0};
    const int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) return false;
    if (r <= 0) return false;
    char buf[65536];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) die("the program ended");
    seen_.append(buf, static_cast<std::size_t>(n));
    text(std::string_view(buf, static_cast<std::size_t>(n)));
    answerQueries();
    return true;
  }

  // quiet reads until nothing comes for ms, and gives the time of the last output (the
  // time given when none came at all).
  clk::time_point quiet(int ms, clk::time_point since) {
    clk::time_point last = since;
    while (read(ms))
      last = clk::now();
    return last;
  }

  // firstOutput waits (up to limit seconds) for any output.
  clk::time_point firstOutput(int limitS) {
    const auto deadline = clk::now() + std::chrono::seconds(limitS);
    while (clk::now() < deadline) {
      if (read(100)) return clk::now();
    }
    die("the program did not answer");
  }

  // shown waits (up to limit seconds) until the terminal has been given the character c as text
  // since the last call, not as a part of a control sequence. An editor may write at other times
  // (a frame of its own after a timer, say): only the character itself says the key was answered.
  clk::time_point shown(char c, int limitS) {
    const auto deadline = clk::now() + std::chrono::seconds(limitS);
    for (;;) {
      if (const std::size_t at = text_.find(c); at != std::string::npos) {
        text_.clear();
        return shownAt_;
      }
      if (clk::now() >= deadline) die(std::string("the program did not show ") + c);
      if (read(100)) shownAt_ = clk::now();
    }
  }
  void forget() { text_.clear(); }

 private:
  // An editor that asks what the terminal is (the primary device attributes) would otherwise wait
  // for the answer a while: answered as a VT220 with nothing more to tell.
  void answerQueries() {
    for (std::size_t at; (at = seen_.find("\33[c")) != std::string::npos;) {
      seen_.erase(at, 3);
      send("\33[?62;22c");
    }
    // What no query can still be cut from is forgotten, so the search stays short.
    if (seen_.size() > 2) seen_.erase(0, seen_.size() - 2);
  }

  // text keeps what is shown as text of the output, control sequences left out, the state of one
  // cut short kept for the next read.
  void text(std::string_view bytes) {
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      switch (esc_) {
        case escape::none:
          if (b == 0x1b) {
            esc_ = escape::start;
          } else if (b >= 0x20 && b != 0x7f) {
            text_ += ch;
          }
          break;
        case escape::start:
          if (b == '[') {
            esc_ = escape::csi;
          } else if (b == ']' || b == 'P' || b == '_') {
            esc_ = escape::string;
          } else if (b >= 0x20 && b <= 0x2f) {
            esc_ = escape::intermediate;
          } else {
            esc_ = escape::none;
          }
          break;
        case escape::csi:
          if (b >= 0x40 && b <= 0x7e) esc_ = escape::none;
          break;
        case escape::intermediate:
          if (b >= 0x30 && b <= 0x7e) esc_ = escape::none;
          break;
        case escape::string:
          if (b == 0x07) esc_ = escape::none;
          if (b == 0x1b) esc_ = escape::start;  // ESC \ ends it; the backslash is then dropped
          break;
      }
    }
  }

  int fd_;
  std::string seen_;
  std::string text_;
  clk::time_point shownAt_;
  enum class escape { none, start, csi, intermediate, string } esc_ = escape::none;
};

struct options {
  int keys = 200, bursts = 10, burstKeys = 200, jumps = 20, gap = 20;
  std::string file;
  std::vector<std::pair<std::string, std::vector<std::string>>> programs;
};

options parse(int argc, char** argv) {
  options o;
  int i = 1;
  auto number = [&](int& v) {
    if (++i >= argc) die(std::string("a number must follow ") + argv[i - 1]);
    v = std::atoi(argv[i]);
  };
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--keys") {
      number(o.keys);
    } else if (a == "--bursts") {
      number(o.bursts);
    } else if (a == "--burst-keys") {
      number(o.burstKeys);
    } else if (a == "--jumps") {
      number(o.jumps);
    } else if (a == "--gap") {
      number(o.gap);
    } else if (a.starts_with("--")) {
      die("unknown option " + std::string(a));
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      const std::size_t eq = a.find('=');
      if (eq == a.npos || eq == 0) die("a program is NAME=COMMAND, not " + std::string(a));
      std::vector<std::string> words;
      std::string w;
      for (const char c : a.substr(eq + 1)) {
        if (c != ' ') {
          w += c;
        } else if (!w.empty()) {
          words.push_back(std::move(w));
          w.clear();
        }
      }
      if (!w.empty()) words.push_back(std::move(w));
      o.programs.emplace_back(std::string(a.substr(0, eq)), std::move(words));
    }
  }
  if (o.file.empty() || o.programs.empty()) {
    die("usage: ptykeys [--keys N] [--bursts N] [--burst-keys N] [--jumps N] [--gap MS] FILE "
        "NAME=COMMAND...");
  }
  return o;
}

char letter(int i) {
  return static_cast<char>('a' + i % 26);
}

// The processor time a process has had so far, all its threads together (what it costs beside
// how long its answers take).
double cpuMicros(pid_t pid) {
  double ns = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(tasks.c_str());
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
    double run = 0;
    if (in >> run) ns += run;
  }
  closedir(d);
  return ns / 1000;
}

// One program under test, in a terminal of its own.
struct subject {
  std::string name;
  pid_t pid = -1;
  terminal t;
};

subject start(const std::string& name, const std::vector<std::string>& words,
              const std::string& file) {
  winsize ws{};
  ws.ws_col = cols;
  ws.ws_row = rows;
  int fd = -1;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid < 0) die(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) {
    if (words.empty()) floorLoop(file);
    std::vector<std::string> args = words;
    args.push_back(file);
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("TERM", "xterm-256color", 1);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "ptykeys: can't run %s: %s\n", argv[0], std::strerror(errno));
    std::_Exit(127);
  }
  subject s;
  s.name = name;
  s.pid = pid;
  s.t = terminal(fd);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const options o = parse(argc, argv);
  std::vector<subject> all;
  for (const auto& [name, words] : o.programs)
    all.push_back(start(name, words, o.file));
  std::mt19937 rng(std::random_device{}());
  // Each measurement goes round every program in a new order, so that whatever else the machine
  // is doing meanwhile falls on all of them alike.
  auto eachInTurn = [&](auto&& f) {
    std::vector<subject*> order;
    for (auto& s : all)
      order.push_back(&s);
    std::shuffle(order.begin(), order.end(), rng);
    for (subject* s : order)
      f(*s);
  };

  // Up: the first frame, and quiet after it. A large file may take a while to read, and some
  // editors say nothing meanwhile: the first keys wait for the editor's answer however long.
  for (auto& s : all) {
    s.t.firstOutput(120);
    s.t.quiet(300, clk::now());
  }
  auto waited = [&](subject& s, std::string_view keys) {
    s.t.send(keys);
    s.t.firstOutput(120);
    s.t.quiet(o.gap, clk::now());
  };
  // An empty line at the top to type on.
  for (auto& s : all) {
    waited(s, "\r");
    waited(s, "\33[A");
    for (int i = 0; i < 5; ++i)
      waited(s, std::string(1, letter(i)));
    waited(s, "\r");
  }

  // The processor time of each part, per key: a program may answer quickly and still keep a
  // core busy, or wake threads that cost the rest of the machine.
  std::vector<double> cpu(all.size());
  auto cpuFrom = [&] {
    for (std::size_t k = 0; k < all.size(); ++k)
      cpu[k] = cpuMicros(all[k].pid);
  };
  auto cpuPer = [&](const char* what, int keys) {
    for (std::size_t k = 0; k < all.size(); ++k) {
      std::printf("%s cpu-%s %.2f\n", all[k].name.c_str(), what,
                  (cpuMicros(all[k].pid) - cpu[k]) / std::max(keys, 1));
    }
  };
  cpuFrom();
  for (int i = 0; i < o.keys; ++i) {
    eachInTurn([&](subject& s) {
      if (i > 0 && i % lineKeys == 0) waited(s, "\r");
      const char k = letter(i);
      const auto t0 = clk::now();
      s.t.forget();
      s.t.send(std::string_view(&k, 1));
      const auto first = s.t.shown(k, 10);
      const auto last = s.t.quiet(o.gap, first);
      std::printf("%s echo %.1f %.1f\n", s.name.c_str(), micros(first - t0), micros(last - t0));
    });
  }
  cpuPer("echo", o.keys);
  for (auto& s : all)
    waited(s, "\r");

  std::string burst;
  for (int i = 0; i < o.burstKeys; ++i)
    burst += (i + 1) % (lineKeys + 1) == 0 ? '\r' : letter(i);
  cpuFrom();
  for (int b = 0; b < o.bursts; ++b) {
    eachInTurn([&](subject& s) {
      const auto t0 = clk::now();
      s.t.send(burst);
      const auto first = s.t.firstOutput(10);
      // A pause in the answer longer than this would cut it short; no editor here pauses so.
      const auto last = s.t.quiet(std::max(o.gap, 200), first);
      std::printf("%s burst %.1f\n", s.name.c_str(), micros(last - t0));
    });
  }

  cpuPer("burst", o.bursts * o.burstKeys);

  for (int j = 0; j < o.jumps; ++j) {
    eachInTurn([&](subject& s) {
      const auto t0 = clk::now();
      s.t.send(ctrlEnd);
      const auto first = s.t.firstOutput(10);
      const auto last = s.t.quiet(std::max(o.gap, 100), first);
      std::printf("%s jump %.1f\n", s.name.c_str(), micros(last - t0));
      waited(s, ctrlHome);
    });
  }

  // Nothing is saved: each program is stopped outright, before it can write anything anywhere.
  for (auto& s : all) {
    kill(s.pid, SIGKILL);
    waitpid(s.pid, nullptr, 0);
  }
  return 0;
}
