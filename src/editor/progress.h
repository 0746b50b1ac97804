// Progress of work that keeps the editor from reading keys for a while (opening or saving a large
// file, Replace All over millions of lines): once it has run for `pacing::after`, the status line
// says what is being done and how far it has got, redrawn at most every `pacing::every`, and for
// work that may be stopped, Esc stops it. Keys typed meanwhile are kept in the editor's `held`
// queue and handled after the work, in order.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace editor {

class Editor;

// How work is paced. Tests set a short `after` and a clock of their own, so that progress and Esc
// are tried without large files or waiting.
struct pacing {
  using clock = std::chrono::steady_clock;
  std::function<clock::time_point()> now = [] { return clock::now(); };
  std::chrono::milliseconds after{500};  // work shorter than this shows nothing
  std::chrono::milliseconds every{150};  // between redraws of the status line
};

// progress follows one piece of work on the main thread. `step` is called as the work goes on,
// as often as is convenient: it looks at the clock only every so many units, so a call per line
// of a document of millions of lines costs next to nothing.
class progress {
 public:
  // what: the status text before the percentage ("Saving BIG.TXT"); total: the units of the
  // whole work (bytes, lines). stoppable: Esc stops the work; otherwise input is left unread, to
  // be handled after it.
  progress(Editor& e, std::string what, std::uint64_t total, bool stoppable);
  progress(const progress&) = delete;
  progress& operator=(const progress&) = delete;

  // step says that `done` units of the total are done. False once the work is to stop: the user
  // pressed Esc, or the input ended (the terminal was closed).
  bool step(std::uint64_t done);
  // stepSlow is step for work whose units take uneven and possibly long times (a regular
  // expression on a line, which its match limit holds to milliseconds): it looks at the clock
  // every few units, whatever the total.
  bool stepSlow(std::uint64_t done);
  bool stopped() const { return stopped_; }
  // show draws the status line now, however short the work has been so far: for a last phase
  // that gives no steps but is known to be long (a save's sync of a large file to the disk).
  void show(std::uint64_t done) { drawStatus(done); }
  // Whether the status line showed the progress at least once.
  bool shown() const { return shown_; }

 private:
  void check(std::uint64_t done);
  void readInput();
  void drawStatus(std::uint64_t done);

  Editor& e_;
  std::string what_;
  std::uint64_t total_;
  std::uint64_t next_ = 0;  // the `done` at which the clock is next looked at
  std::uint64_t stride_;
  unsigned slow_ = 0;  // units since stepSlow last looked at the clock
  bool stoppable_;
  bool stopped_ = false;
  bool shown_ = false;
  pacing::clock::time_point start_;
  pacing::clock::time_point drawn_{};
};

}  // namespace editor
