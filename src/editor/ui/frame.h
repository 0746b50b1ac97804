// What the screen already holds, cell by cell, as the editor gave it, and the frame being drawn.
// The editor draws every frame whole, and a frame is mostly the last one again: through this only
// the cells whose value changed reach the screen, so a key that changes three cells costs the
// screen three calls (each of which takes its lock) rather than one for every cell of the window,
// and what the screen holds is still exactly the frame drawn whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "editor/core/buffer.h"
#include "screen/screen.h"

namespace editor {

class shownCells {
 public:
  // forget: what the screen holds is unknown (a new run, a grid blanked by a size change or by a
  // redraw after a stop), so every cell drawn from now on reaches it. The grid is w x h.
  void forget(int w, int h) {
    w_ = w;
    h_ = h;
    held_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), unknown);
    drawn_ = held_;
    others_ = true;
  }
  bool sized(std::intptr_t w, std::intptr_t h) const { return w == w_ && h == h_; }

  // set notes that (x, y) is to show c, and says whether c must be handed to the screen now:
  // outside a frame, when the screen holds something else; inside one (between hold and release)
  // never, since a cell is often drawn over within a frame (a box's border by a scroll bar, a
  // filled line by its text) and only what it ends up as counts. A cell outside the grid known
  // here always goes to the screen, which decides what to do with it.
  bool set(int x, int y, const screen::Cell& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return true;
    const std::size_t i = at(x, y);
    drawn_[i] = c;
    others_ = others_ || holding_ == 0;
    if (holding_ > 0 || held_[i] == c) return false;
    held_[i] = c;
    return true;
  }

  // othersDrew: whether any cell was set outside a frame (by a dialog, a menu, the help drawn
  // over the editing screen) or forgotten since the last call. Until then what a frame drew and
  // did not draw over stays as it was drawn.
  bool othersDrew() { return std::exchange(others_, false); }

  // hold starts a frame; release ends it, and the outermost release hands give(x, y, cell) every
  // cell whose drawing differs from what the screen holds.
  void hold() { ++holding_; }
  template <class F>
  void release(F&& give) {
    if (--holding_ > 0) return;
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
      if (drawn_[i] == held_[i]) continue;
      held_[i] = drawn_[i];
      give(static_cast<int>(i % static_cast<std::size_t>(w_)),
           static_cast<int>(i / static_cast<std::size_t>(w_)), drawn_[i]);
    }
  }

 private:
  std::size_t at(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
  }
  // No cell the editor draws has a negative code point.
  static constexpr screen::Cell unknown{-1, 0, 0, 0xFF};
  int w_ = 0, h_ = 0;
  int holding_ = 0;
  bool others_ = true;
  std::vector<screen::Cell> held_;   // what the screen holds
  std::vector<screen::Cell> drawn_;  // what the frame drawn last, or being drawn, shows
};

// textRow is what a row of the window was last drawn from: the same again draws the same cells.
struct textRow {
  bool drawn = false;
  Line line;
  int left = 0, width = 0, tabStop = 0;
  int lo = 0, hi = 0;  // the selected display columns
  screen::Cell text{}, selected{};

  bool same(const textRow& o) const {
    if (!drawn || !o.drawn || left != o.left || width != o.width || tabStop != o.tabStop ||
        lo != o.lo || hi != o.hi || !(text == o.text) || !(selected == o.selected)) {
      return false;
    }
    // A long line is compared by its storage alone: equal text in another copy is drawn anew
    // rather than read through.
    return line.size() <= longLine ? line == o.line : line.sameStorage(o.line);
  }
  static constexpr std::size_t longLine = 1024;
};

}  // namespace editor
