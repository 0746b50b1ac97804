/*
 * Keeps two row-major cell grids, one that drawing changes and one copied from it at each
 * successful flush, so a test can compare what is being drawn with what was last shown. Input
 * comes from one queue in which an empty entry is a pause, and both polls take from its front.
 * Once the screen is closed, polls give the end of input even with events still queued, and a
 * flush fails, but the grids stay readable. The free functions at the end build the events that
 * fill the queue.
 */
#include "support/scripted_screen.h"

#include <optional>

#include "base/utf8.h"

namespace testsupport {

using screen::Cell;
using screen::Event;

ScriptedScreen::ScriptedScreen(int w, int h, screen::Caps caps)
    : w_(w), h_(h), caps_(caps), grid_(w * h), shown_(w * h) {}

void ScriptedScreen::script(std::vector<Event> events) {
  for (const Event& e : events)
    events_.push_back(e);
}

void ScriptedScreen::resizeTo(int w, int h) {
  w_ = w;
  h_ = h;
  // The new size holds at once, even while earlier events still wait in the queue. The event
  // queued below carries no size, so polling it does not blank the grids a second time.
  grid_.assign(w * h, Cell{});
  shown_.assign(w * h, Cell{});
  Event e;
  e.Resize = true;
  events_.push_back(e);
}

Event resizeEvent(int w, int h) {
  Event e;
  e.Resize = true;
  e.X = w;
  e.Y = h;
  return e;
}

base::Status ScriptedScreen::Close() {
  closed_ = true;
  return base::ok;
}

base::Status ScriptedScreen::Flush() {
  if (closed_) return base::fail("the screen is closed");
  // A copy of the whole grid, so cells set after this flush do not show in flushedRow.
  shown_ = grid_;
  ++flushes_;
  return base::ok;
}

base::Result<Event> ScriptedScreen::PollEvent() {
  lastWait_.reset();
  if (closed_) return std::unexpected(screen::EndOfInput());
  while (!events_.empty() && !events_.front())
    events_.pop_front();
  if (!events_.empty()) {
    Event e = *events_.front();
    events_.pop_front();
    // Only an event that carries a size changes the grids here, at its turn in the script. The
    // caller gets a bare Resize without X and Y and has to ask Size for the new dimensions.
    if (e.Resize && e.X > 0 && e.Y > 0) {
      w_ = static_cast<int>(e.X);
      h_ = static_cast<int>(e.Y);
      grid_.assign(w_ * h_, Cell{});
      shown_.assign(w_ * h_, Cell{});
      Event resized;
      resized.Resize = true;
      return resized;
    }
    return e;
  }
  // The error is kept, so every later poll that finds the queue empty fails with it again.
  if (inputError_) return std::unexpected(*inputError_);
  return std::unexpected(screen::EndOfInput());
}

base::Result<std::optional<Event>> ScriptedScreen::PollEventFor(std::chrono::milliseconds wait) {
  if (closed_) return std::unexpected(screen::EndOfInput());
  if (!events_.empty() && !events_.front()) {
    // A look at what is waiting finds nothing in a pause, which lasts until a wait outlasts it.
    if (wait.count() > 0) events_.pop_front();
    lastWait_ = wait;
    return std::nullopt;
  }
  auto e = PollEvent();
  // Set after the call, because PollEvent clears lastWait_.
  lastWait_ = wait;
  if (!e) return std::unexpected(e.error());
  return *e;
}

void ScriptedScreen::SetCell(std::intptr_t x, std::intptr_t y, Cell c) {
  // Without the check on x, a write at column 80 of an 80-wide grid would land in the first cell
  // of the next row.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  grid_[y * w_ + x] = c;
}

void ScriptedScreen::ShowCursor(std::intptr_t x, std::intptr_t y, screen::Cursor shape) {
  cursor_ = {x, y, shape};
}

std::string ScriptedScreen::rowOf(const std::vector<Cell>& grid, int w, int y,
                                  const base::unicode::clusterLayout& how) {
  std::string out;
  int covered = 0;  // zero cells still to come that the character before covers
  for (int x = 0; x < w; ++x) {
    const Cell& c = grid[y * w + x];
    if (c.R == 0) {
      // A blank (never drawn) cell reads as a space; the cells a wide character covers, which
      // follow it, read as nothing.
      if (covered > 0) {
        --covered;
        continue;
      }
      out.push_back(' ');
      continue;
    }
    std::u32string text(screen::ClusterText(c.R));
    if (text.empty()) text.assign(1, static_cast<char32_t>(c.R));
    // A character two columns wide gives 1, so the zero cell after it is skipped and a second zero
    // cell reads as a space.
    covered = base::unicode::clusterColumns(text, how) - 1;
    out += base::utf8::encode(text);
  }
  return out;
}

std::string ScriptedScreen::row(int y) const {
  if (y < 0 || y >= h_) return {};
  return rowOf(grid_, w_, y, caps_.Clusters);
}

std::string ScriptedScreen::flushedRow(int y) const {
  if (y < 0 || y >= h_) return {};
  return rowOf(shown_, w_, y, caps_.Clusters);
}

std::string ScriptedScreen::text() const {
  std::string out;
  for (int y = 0; y < h_; ++y) {
    if (y) out.push_back('\n');
    out += row(y);
  }
  return out;
}

Cell ScriptedScreen::cell(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  return grid_[y * w_ + x];
}

Event key(screen::Key k, screen::Mod m) {
  Event e;
  e.Key = k;
  e.Mod = m;
  return e;
}

Event rune(char32_t r, screen::Mod m) {
  Event e;
  e.Key = screen::KeyRune;
  e.Rune = static_cast<std::int32_t>(r);
  e.Mod = m;
  return e;
}

Event ctrl(char32_t letter) {
  // The letter stays a plain rune with the modifier beside it, not a control code.
  return rune(letter, screen::ModCtrl);
}
Event alt(char32_t letter) {
  return rune(letter, screen::ModAlt);
}

Event click(int x, int y, screen::MouseKind kind) {
  Event e;
  e.Key = screen::KeyMouse;
  e.Mouse = kind;
  e.X = x;
  e.Y = y;
  return e;
}

std::vector<Event> entered(std::string_view text) {
  std::vector<Event> keys = typed(text);
  keys.push_back(key(screen::KeyEnter));
  return keys;
}

std::vector<Event> typed(std::string_view text) {
  std::vector<Event> out;
  for (char32_t r : base::utf8::decode(text)) {
    // "a\tb\n" becomes four events: a, Tab, b, Enter.
    if (r == '\n') {
      out.push_back(key(screen::KeyEnter));
    } else if (r == '\t') {
      out.push_back(key(screen::KeyTab));
    } else {
      out.push_back(rune(r));
    }
  }
  return out;
}

}  // namespace testsupport

namespace screen {

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace screen
