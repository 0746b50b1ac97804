#include "editor/progress.h"

#include <algorithm>
#include <utility>

#include "editor/editor.h"

namespace editor {

namespace {

// How many times over the whole work the clock is looked at, at most: often enough to redraw a
// few times a second on any work that takes seconds, rarely enough to cost nothing per unit.
constexpr std::uint64_t checks = 4096;

// Events read in one look at the input, at most: a paste arriving meanwhile is kept, not read to
// its end before the work goes on.
constexpr int eventsPerLook = 64;

}  // namespace

progress::progress(Editor& e, std::string what, std::uint64_t total, bool stoppable)
    : e_(e),
      what_(std::move(what)),
      total_(total),
      stride_(std::max<std::uint64_t>(1, total / checks)),
      stoppable_(stoppable),
      start_(e.pace.now()) {}

bool progress::step(std::uint64_t done) {
  if (stopped_) return false;
  if (done >= next_) {
    next_ = done + stride_;
    check(done);
  }
  return !stopped_;
}

bool progress::stepSlow(std::uint64_t done) {
  if (stopped_) return false;
  // A look at the clock costs about what a short line's match does.
  if (++slow_ % 16 == 0) check(done);
  return !stopped_;
}

void progress::check(std::uint64_t done) {
  const auto now = e_.pace.now();
  // Work too short to show leaves the keys alone: an Esc typed just after the command that
  // started it is meant for what follows.
  if (now - start_ < e_.pace.after) return;
  if (stoppable_) readInput();
  if (stopped_ || now - drawn_ < e_.pace.every) return;
  drawn_ = now;
  drawStatus(done);
}

void progress::readInput() {
  auto* timed = dynamic_cast<screen::TimedScreen*>(e_.scr);
  if (!timed) return;
  for (int i = 0; i < eventsPerLook; ++i) {
    auto got = timed->PollEventFor(std::chrono::milliseconds(0));
    if (!got) {
      // The terminal was closed under the work: stop, and let the event loop end in order.
      if (screen::IsEndOfInput(got.error())) e_.ended.store(true, std::memory_order_release);
      stopped_ = true;
      return;
    }
    if (!*got) return;
    const screen::Event& ev = **got;
    e_.screenTook(ev);
    if (ev.Key == screen::KeyEsc && ev.Mod == 0) {
      stopped_ = true;
      return;
    }
    e_.held.push_back(ev);
  }
}

void progress::drawStatus(std::uint64_t done) {
  if (!e_.scr) return;
  // The first time, the whole frame: a dialog that led to the work may still be on the screen.
  if (!shown_) e_.draw();
  shown_ = true;
  const std::uint64_t pct = total_ == 0 ? 0 : std::min<std::uint64_t>(99, done * 100 / total_);
  std::string text = what_ + "  " + std::to_string(pct) + "%";
  if (stoppable_) text += "   Esc cancels";
  e_.drawRef(text, false);
  // A failed flush (the terminal closed meanwhile) is met again, and handled, by the event loop.
  (void)e_.scr->Flush();
}

}  // namespace editor
