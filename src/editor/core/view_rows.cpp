// The view when lines wrap: the window shows rows, each a row of a line (core/wrap.h), and the
// cursor's moves by lines go by rows instead. Every answer here lays out the rows around the
// place asked about and no further, so a very long line costs what the window shows of it.
#include <algorithm>

#include "editor/core/view.h"

namespace editor {

lineRows View::rowsOf(const Document& d, int line) const {
  return lineRows(d.line(line), winW, tabStop, &memo_);
}

View::screenRow View::rowOf(const Document& d, int line, int col) const {
  const lineRows rows = rowsOf(d, line);
  wrapRow r = rows.at(col, line == cy);
  // Rows past the end of the text go no further than the cursor's.
  if (r.past) {
    const wrapRow c = rows.at(cx, true);
    if (!c.past) {
      r = rows.lastText();
    } else if (c.col < r.col) {
      r = c;
    }
  }
  return {line, r};
}

View::screenRow View::topRow(const Document& d) const {
  return rowOf(d, std::clamp(top, 0, d.lines() - 1), topCol);
}

std::optional<View::screenRow> View::below(const Document& d, const screenRow& r) const {
  const lineRows rows = rowsOf(d, r.line);
  if (auto next = rows.after(r.r)) return screenRow{r.line, *next};
  if (r.line == cy) {
    if (const wrapRow c = rows.at(cx, true); c.past && c.col > r.r.col) {
      return screenRow{r.line, rows.pastRow(r.r.col + std::max(winW, 1))};
    }
  }
  if (r.line + 1 >= d.lines()) return std::nullopt;
  return screenRow{r.line + 1, rowsOf(d, r.line + 1).first()};
}

std::optional<View::screenRow> View::above(const Document& d, const screenRow& r) const {
  if (auto prev = rowsOf(d, r.line).before(r.r)) return screenRow{r.line, *prev};
  if (r.line == 0) return std::nullopt;
  const int line = r.line - 1;
  const lineRows rows = rowsOf(d, line);
  if (line == cy) {
    if (const wrapRow c = rows.at(cx, true); c.past) return screenRow{line, c};
  }
  return screenRow{line, rows.lastText()};
}

std::vector<View::screenRow> View::shownRows(const Document& d) const {
  std::vector<screenRow> rows{topRow(d)};
  while (static_cast<int>(rows.size()) < winH) {
    const auto next = below(d, rows.back());
    if (!next) break;
    rows.push_back(*next);
  }
  return rows;
}

View::screenRow View::step(const Document& d, screenRow r, int n) const {
  for (; n != 0; n += n > 0 ? -1 : 1) {
    const auto next = n > 0 ? below(d, r) : above(d, r);
    if (!next) break;
    r = *next;
  }
  return r;
}

int View::aimX(const Document& d) const {
  return rowX >= 0 ? rowX : std::max(cx - cursorRow(d).r.col, 0);
}

void View::goRow(const Document& d, const screenRow& r, int x, bool extend) {
  move(d, rowsOf(d, r.line).aim(r.r, r.r.col + x), r.line, extend);
  rowX = x;
}

namespace {

bool before(const View::screenRow& a, const View::screenRow& b) {
  return a.line < b.line || (a.line == b.line && a.r.col < b.r.col);
}

}  // namespace

void View::showRows(const Document& d) {
  left = 0;
  const screenRow c = cursorRow(d);
  screenRow t = topRow(d);
  if (before(c, t)) t = c;
  // The cursor's row among the window's rows from the top, or the window ends above it: then it
  // is brought onto the last row.
  screenRow r = t;
  int n = 1;
  while (!(r == c) && n < std::max(winH, 1)) {
    const auto next = below(d, r);
    if (!next) break;
    r = *next;
    ++n;
  }
  if (!(r == c)) t = step(d, c, 1 - std::max(winH, 1));
  top = t.line;
  topCol = t.r.col;
}

std::optional<int> View::rowHome(const Document& d) const {
  if (!wrap) return std::nullopt;
  const wrapRow r = cursorRow(d).r;
  if (r.col == 0 || r.past || cx == r.col) return std::nullopt;
  return r.col;
}

std::optional<int> View::rowEnd(const Document& d) const {
  if (!wrap) return std::nullopt;
  const screenRow c = cursorRow(d);
  if (c.r.last || c.r.past) return std::nullopt;
  const int end = rowsOf(d, cy).aim(c.r, c.r.end);
  if (cx == end) return std::nullopt;
  return end;
}

}  // namespace editor
