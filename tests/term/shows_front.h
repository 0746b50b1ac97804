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

// The emulator's form of a cell as the screen would have it shown: its rendition, and its
// character whole, first code point and what joined it.
inline testsupport::VTEmulator::Cell emulated(const screen::Cell& c, screen::Caps caps) {
  testsupport::VTEmulator::Cell e;
  e.r = static_cast<char32_t>(c.R);
  if (const std::u32string_view all = screen::ClusterText(c.R); !all.empty()) {
    e.r = all[0];
    e.more = all.substr(1);
  }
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

inline std::string describe(const testsupport::VTEmulator::Cell& c) {
  std::string s = "U+" + std::to_string(c.r);
  for (char32_t r : c.more)
    s += "+" + std::to_string(r);
  return s + " fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg) + " attr " +
         std::to_string(c.attr);
}

// showsFront returns the first difference, or an empty string when there is none. A character of
// several code points may take the terminal several cells where the screen gave it one (xterm
// puts each emoji of a sequence in a cell of its own): the cells it covers there must hold its
// code points in order, each in its rendition.
inline std::string showsFront(const std::vector<screen::Cell>& front, int cols, int rows,
                              screen::Caps caps, const testsupport::VTEmulator& vt) {
  if (!vt.problems().empty()) return "the terminal saw: " + vt.problems().front();
  if (vt.mode(2026)) return "the frame was left open: the terminal shows none of it yet";
  if (vt.cols() != cols || vt.rows() != rows) return "the sizes differ";
  for (int y = 0; y < rows; ++y) {
    const screen::Cell* row = &front[static_cast<std::size_t>(y * cols)];
    for (int x = 0; x < cols;) {
      const term::shownCell s = term::shownAt(row, x, cols, caps.Clusters);
      const auto want = emulated(s.c, caps);
      auto got = vt.at(x, y);
      std::u32string text = got.more;
      for (int k = 1; k < s.w; ++k) {
        const auto& part = vt.at(x + k, y);
        if (part.r == 0) continue;
        if (part.fg != got.fg || part.bg != got.bg || part.attr != got.attr) text += U'?';
        text += part.r;
        text += part.more;
      }
      got.more = text;
      if (!(got == want)) {
        return "row " + std::to_string(y) + " column " + std::to_string(x) + ": shows " +
               describe(got) + ", wants " + describe(want) + "; row reads \"" + vt.row(y) + "\"";
      }
      x += s.w;
    }
  }
  return "";
}

}  // namespace termtest
