// ScriptedScreen is the screen of the unit tests: a cell grid of a chosen size that hands out a
// scripted list of events and then EndOfInput, records every flush, and lets a test read rows as
// text and cells by their style.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/printers.h"

namespace testsupport {

class ScriptedScreen : public screen::Terminal, public screen::TimedScreen {
 public:
  ScriptedScreen(int w = 80, int h = 25, screen::Caps caps = {16, false, false});

  // Queue events to be returned by PollEvent, in order. Once they are used up PollEvent gives
  // EndOfInput.
  void script(std::vector<screen::Event> events);
  void push(screen::Event e) { events_.push_back(e); }
  // idle queues a pause: a PollEventFor there waits out its time and gives no event (PollEvent,
  // which waits without end, passes over it). A PollEventFor of no time, which only looks at
  // what is waiting, leaves it in place. Events with no pause between them were all typed
  // before the editor looks: the event loop handles them before it draws again.
  void idle() { events_.push_back(std::nullopt); }
  // The longest wait of the last PollEventFor; none when the last poll was PollEvent.
  std::optional<std::chrono::milliseconds> lastWait() const { return lastWait_; }
  // The next PollEvent (after the scripted events) fails with this error instead of EndOfInput.
  void failInput(base::Error e) { inputError_ = std::move(e); }
  // Resize the grid (blanking it) and queue a Resize event, as a real terminal does.
  void resizeTo(int w, int h);

  // Inspection.
  std::string row(int y) const;  // the row as UTF-8, right halves of wide characters left out
  std::string text() const;      // all rows joined by '\n'
  screen::Cell cell(int x, int y) const;
  int flushes() const { return flushes_; }
  // The grid as it was at the last Flush, a row of text.
  std::string flushedRow(int y) const;
  struct CursorState {
    std::intptr_t x = 0, y = 0;
    screen::Cursor shape = screen::CursorHidden;
  };
  CursorState cursor() const { return cursor_; }
  bool closed() const { return closed_; }
  std::size_t pending() const { return events_.size(); }

  // screen::Terminal
  screen::Caps Caps() override { return caps_; }
  base::Status Close() override;
  base::Status Flush() override;
  base::Result<screen::Event> PollEvent() override;
  base::Result<std::optional<screen::Event>> PollEventFor(std::chrono::milliseconds wait) override;
  void SetCell(std::intptr_t x, std::intptr_t y, screen::Cell c) override;
  void ShowCursor(std::intptr_t x, std::intptr_t y, screen::Cursor shape) override;
  Dim Size() override { return {w_, h_}; }

 private:
  static std::string rowOf(const std::vector<screen::Cell>& grid, int w, int y,
                           const base::unicode::clusterLayout& how);

  int w_, h_;
  screen::Caps caps_;
  std::vector<screen::Cell> grid_;
  std::vector<screen::Cell> shown_;
  std::deque<std::optional<screen::Event>> events_;
  std::optional<std::chrono::milliseconds> lastWait_;
  std::optional<base::Error> inputError_;
  CursorState cursor_;
  int flushes_ = 0;
  bool closed_ = false;
};

// Event builders, so a script reads as keys.
screen::Event key(screen::Key k, screen::Mod m = 0);
screen::Event rune(char32_t r, screen::Mod m = 0);
screen::Event ctrl(char32_t letter);
screen::Event alt(char32_t letter);
// A size change that takes effect when the script reaches it: the grid becomes w x h, blank.
screen::Event resizeEvent(int w, int h);
screen::Event click(int x, int y, screen::MouseKind kind = screen::MousePress);
// Every character of a UTF-8 text as a typed key.
std::vector<screen::Event> typed(std::string_view text);
// The keys that type a text into the focused field and press Enter.
std::vector<screen::Event> entered(std::string_view text);

}  // namespace testsupport

namespace screen {
// Scripts joined end to end; in the events' namespace so that every test finds it.
std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b);
}  // namespace screen
