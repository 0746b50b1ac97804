// showsFront compares what a terminal emulator shows with the frame a screen was given: every cell
// must show its character (or the one-cell stand-in the screen uses for it) in its rendition, and
// no row may have run over or fallen short of the screen's width on the way, and the frame must
// have been closed, or a terminal with synchronized output would not show it. Shared by the flush
// tests and the flush fuzz target.
#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/vt_emulator.h"
#include "term/grid.h"
#include "term/writer.h"

namespace termtest {

// The emulator's form of a cell as the screen would have it shown.
inline testsupport::VTEmulator::Cell emulated(const screen::Cell& c, screen::Caps caps) {
  testsupport::VTEmulator::Cell e;
  e.r = static_cast<char32_t>(c.R);
  e.attr = c.Attr & (screen::AttrReverse | screen::AttrBold | screen::AttrUnderline);
  auto colour = [&](screen::Color v) {
    if (caps.Colors <= 0 || v == screen::ColorDefault) return -1;
    int n = term::mapColor(v);
    return caps.Colors < 16 ? n & 7 : n;
  };
  e.fg = colour(c.Fg);
  e.bg = colour(c.Bg);
  return e;
}

// showsFront returns the first difference, or an empty string when there is none.
inline std::string showsFront(const std::vector<screen::Cell>& front, int cols, int rows,
                              screen::Caps caps, const testsupport::VTEmulator& vt) {
  if (!vt.problems().empty()) return "the terminal saw: " + vt.problems().front();
  if (vt.mode(2026)) return "the frame was left open: the terminal shows none of it yet";
  if (vt.cols() != cols || vt.rows() != rows) return "the sizes differ";
  for (int y = 0; y < rows; ++y) {
    const screen::Cell* row = &front[static_cast<std::size_t>(y * cols)];
    for (int x = 0; x < cols;) {
      const term::shownCell s = term::shownAt(row, x, cols);
      auto want = emulated(s.c, caps);
      auto got = vt.at(x, y);
      if (!(got == want)) {
        return "row " + std::to_string(y) + " column " + std::to_string(x) + ": shows U+" +
               std::to_string(got.r) + " fg " + std::to_string(got.fg) + " bg " +
               std::to_string(got.bg) + " attr " + std::to_string(got.attr) + ", wants U+" +
               std::to_string(want.r) + " fg " + std::to_string(want.fg) + " bg " +
               std::to_string(want.bg) + " attr " + std::to_string(want.attr) + "; row reads \"" +
               vt.row(y) + "\"";
      }
      if (s.w == 2 && vt.at(x + 1, y).r != 0) {
        return "row " + std::to_string(y) + " column " + std::to_string(x + 1) +
               ": not the right half of a wide character";
      }
      x += s.w;
    }
  }
  return "";
}

}  // namespace termtest
