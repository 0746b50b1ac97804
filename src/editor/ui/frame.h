// What the screen already holds, cell by cell, as the editor gave it, and the frame being drawn.
// The editor draws every frame whole, and a frame is mostly the last one again: through this only
// the cells whose value changed reach the screen, so a key that changes three cells costs the
// screen three calls (each of which takes its lock) rather than one for every cell of the window,
// and what the screen holds is still exactly the frame drawn whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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
    differ_.assign(static_cast<std::size_t>(h), 0);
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
    int& differ = differ_[static_cast<std::size_t>(y)];
    if (!(drawn_[i] == held_[i])) --differ;
    drawn_[i] = c;
    const bool passes = !(c == held_[i]);
    if (holding_ > 0) {
      if (passes) ++differ;
      return false;
    }
    others_ = true;
    held_[i] = c;
    return passes;
  }

  // drewOver: whether any cell was set outside a frame (by a dialog, a menu, the help drawn over
  // the editing screen), or the screen forgotten, since the last frame was handed over. Until
  // then what a frame drew and the next does not draw again stays as it was drawn.
  bool drewOver() const { return others_; }

  // hold starts a frame; release ends it, and the outermost release hands give(x, y, cells) the
  // cells of each row from the first to the last whose drawing differs from what the screen
  // holds (a span that may hold unchanged cells between them).
  void hold() { ++holding_; }
  template <class F>
  void release(F&& give) {
    if (--holding_ > 0) return;
    others_ = false;
    for (int y = 0; y < h_; ++y) {
      // Rows whose every cell came out as the screen holds it are not looked through.
      if (differ_[static_cast<std::size_t>(y)] == 0) continue;
      differ_[static_cast<std::size_t>(y)] = 0;
      const std::size_t row = at(0, y);
      int x0 = 0, x1 = w_;
      while (x0 < x1 && drawn_[row + x0] == held_[row + x0])
        ++x0;
      while (x1 > x0 && drawn_[row + x1 - 1] == held_[row + x1 - 1])
        --x1;
      if (x0 == x1) continue;
      std::copy(drawn_.begin() + row + x0, drawn_.begin() + row + x1, held_.begin() + row + x0);
      give(x0, y, std::span<const screen::Cell>(drawn_.data() + row + x0, x1 - x0));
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
  std::vector<int> differ_;          // for each row, how many of its cells differ between them
};

// textRow is what a row of the window was last drawn from: the same again draws the same cells.
struct textRow {
  // Everything but the line: the columns shown, the selection, the styles.
  struct look {
    int left = 0, width = 0, tabStop = 0;
    int lo = 0, hi = 0;  // the selected display columns
    screen::Cell text{}, selected{};
    friend bool operator==(const look&, const look&) = default;
  };
  bool drawn = false;  // the row shows line as look says
  Line line;
  look as;

  // sameLine: whether b shows as a does. A long line is compared by its storage alone: equal text
  // in another copy is drawn anew rather than read through.
  static bool sameLine(const Line& a, const Line& b) {
    return a.size() <= longLine ? a == b : a.sameStorage(b);
  }
  static constexpr std::size_t longLine = 1024;
};

// chromeDrawn is what the parts of the editing screen around its text were last drawn from, as
// textRow is for its rows: a part whose inputs are the same is not drawn again.
struct chromeDrawn {
  struct menuBar {
    int cols = 0;
    screen::Cell style{};
    friend bool operator==(const menuBar&, const menuBar&) = default;
  };
  struct frame {
    int cols = 0, rows = 0;
    bool bars = false;  // without them, the box's own border stands where they would
    bool wrap = false;  // wrapping, the bottom edge has no bar
    screen::Cell border{}, title{};
    friend bool operator==(const frame&, const frame&) = default;
  };
  struct bars {
    int cols = 0, rows = 0, v = 0, h = 0;
    screen::Cell track{}, thumb{};
    friend bool operator==(const bars&, const bars&) = default;
  };
  struct status {
    int cols = 0, rows = 0, cx = 0, cy = 0;
    bool cp437 = false;
    bool over = false;  // overtype's mark
    screen::Cell style{};
    friend bool operator==(const status&, const status&) = default;
  };
  std::optional<menuBar> menu;
  std::optional<frame> box;
  std::string title;  // the box's: the file's name and its marks
  std::optional<bars> scroll;
  std::optional<status> ref;
  std::string message;  // on the status line
  int refWidth = 0;     // the columns the cursor's position takes at the status line's end
};

}  // namespace editor
