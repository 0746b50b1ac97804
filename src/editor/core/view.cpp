// Cursor movement, scrolling and the selection: the view moves over the document's lines without
// changing them.
#include "editor/core/view.h"

#include <algorithm>

#include "editor/core/text.h"

namespace editor {

void View::move(const Document& d, int x, int y, bool extend) {
  if (!extend) {
    sel = false;
  } else if (!sel) {
    sel = true;
    ax = cx;
    ay = cy;
    // A selection started at the end of the text takes the last line in, whichever way it goes.
    const int last = d.lines() - 1;
    toEnd = cy == last && cx >= lineWidth(d.line(last), tabStop);
  }
  cy = std::clamp(y, 0, d.lines() - 1);
  // Whatever column a command aims at (a bookmark the text has moved under, a click on the
  // scroll bar), the cursor stands at the start of a character, never inside one.
  cx = snap(d, cy, std::max(x, 0));
  show(d);
}

void View::jump(const Document& d, int x, int y, bool extend) {
  move(d, x, y, extend);
  want = cx;
  rowX = -1;
}

void View::place(int x, int y) {
  cx = x;
  cy = y;
  want = x;
  rowX = -1;
  sel = false;
}

void View::show() {
  if (wrap) {
    left = 0;
    return;
  }
  if (top > cy) top = cy;
  if (winH > 0 && cy >= top + winH) top = cy - winH + 1;
  if (left > cx) left = cx;
  if (winW > 0 && cx >= left + winW) left = cx - winW + 1;
}

void View::show(const Document& d) {
  if (wrap) return showRows(d);
  show();
}

void View::fit(const Document& d) {
  show(d);
  // A window that grew would otherwise keep the columns it scrolled past when it was narrow.
  if (winW > 0 && !wrap) left = std::min(left, std::max(cx - winW + 1, 0));
}

void View::reset() {
  cx = cy = want = top = left = topCol = 0;
  rowX = -1;
  sel = toEnd = false;
  marks = {};
  memo_.clear();
}

void View::setWrap(const Document& d, bool on) {
  if (wrap == on) return;
  wrap = on;
  left = topCol = 0;
  rowX = -1;
  memo_.clear();
  show(d);
}

int View::snap(const Document& d, int row, int col) const {
  const Line line = d.line(row);
  const auto [i, start] = colIndex(line, col, tabStop);
  return i >= static_cast<int>(line.size()) ? col : start;
}

int View::snapAfter(const Document& d, int row, int col) const {
  const Line line = d.line(row);
  const auto [i, start] = colIndex(line, col, tabStop);
  if (i >= static_cast<int>(line.size()) || start == col) return col;
  return indexCol(line, static_cast<int>(clusterEnd(line, static_cast<std::size_t>(i))), tabStop);
}

int View::right(const Document& d) const {
  const Line line = d.line(cy);
  const auto [i, start] = colIndex(line, cx, tabStop);
  if (i >= static_cast<int>(line.size())) return cx + 1;
  return indexCol(line, static_cast<int>(clusterEnd(line, static_cast<std::size_t>(i))), tabStop);
}

int View::charLeft(const Document& d) const {
  return cx <= 0 ? 0 : snap(d, cy, cx - 1);
}

namespace {

// Words are made of clusters: a letter with its marks is one character of a word, whatever the
// marks are.
std::size_t before(const Line& line, std::size_t a) {
  return clusterStart(line, a - 1);
}

}  // namespace

std::pair<int, int> View::wordLeft(const Document& d) const {
  int row = cy;
  Line line = d.line(row);
  std::size_t a = static_cast<std::size_t>(colIndex(line, cx, tabStop).first);
  for (;;) {
    while (a > 0 && !isWord(line[before(line, a)]))
      a = before(line, a);
    if (a > 0) break;
    if (row == 0) return {0, 0};
    line = d.line(--row);
    a = line.size();
  }
  while (a > 0 && isWord(line[before(line, a)]))
    a = before(line, a);
  return {indexCol(line, static_cast<int>(a), tabStop), row};
}

std::pair<int, int> View::wordRight(const Document& d) const {
  int row = cy;
  Line line = d.line(row);
  std::size_t n = line.size();
  std::size_t i = static_cast<std::size_t>(colIndex(line, cx, tabStop).first);
  while (i < n && isWord(line[i]))
    i = clusterEnd(line, i);
  for (;;) {
    while (i < n && !isWord(line[i]))
      i = clusterEnd(line, i);
    if (i < n) return {indexCol(line, static_cast<int>(i), tabStop), row};
    if (row == d.lines() - 1) return {lineWidth(line, tabStop), row};
    line = d.line(++row);
    n = line.size();
    i = 0;
  }
}

int View::firstNonBlank(const Document& d, int row) const {
  const Line line = d.line(row);
  const int n = static_cast<int>(line.size());
  int i = 0;
  while (i < n && (line[i] == U' ' || line[i] == U'\t'))
    ++i;
  // A mark on the last blank makes that blank a character of its own.
  return indexCol(line, static_cast<int>(clusterStart(line, static_cast<std::size_t>(i))), tabStop);
}

void View::vertical(const Document& d, int dy, bool extend) {
  if (wrap) {
    const int x = aimX(d);
    return goRow(d, step(d, cursorRow(d), dy), x, extend);
  }
  const int row = std::clamp(cy + dy, 0, d.lines() - 1);
  move(d, want, row, extend);
}

void View::page(const Document& d, int dir, bool extend) {
  const int dist = dir * std::max(winH, 1);
  if (wrap) {
    // The window and the cursor a window's height of rows, as far as the document goes.
    const int x = aimX(d);
    const screenRow r = step(d, cursorRow(d), dist);
    const screenRow t = step(d, topRow(d), dist);
    top = t.line;
    topCol = t.r.col;
    return goRow(d, r, x, extend);
  }
  top = std::clamp(top + dist, 0, d.lines() - 1);
  vertical(d, dist, extend);
}

void View::scroll(const Document& d, int dy) {
  if (wrap) {
    const screenRow t = step(d, topRow(d), dy);
    top = t.line;
    topCol = t.r.col;
    // The cursor stays where it is while the window still shows it; else it is pulled onto the
    // window's edge row nearest to it.
    const screenRow c = cursorRow(d);
    const std::vector<screenRow> rows = shownRows(d);
    if (std::find(rows.begin(), rows.end(), c) == rows.end()) {
      const bool aboveTop = c.line < t.line || (c.line == t.line && c.r.col < t.r.col);
      const int x = aimX(d);
      const screenRow& to = aboveTop ? rows.front() : rows.back();
      const int col = rowsOf(d, to.line).aim(to.r, to.r.col + x);
      cy = to.line;
      cx = snap(d, cy, col);
      rowX = x;
    }
    sel = false;
    return;
  }
  top = std::clamp(top + dy, 0, d.lines() - 1);
  if (cy < top) cy = top;
  if (cy >= top + winH) cy = top + winH - 1;
  cy = std::clamp(cy, 0, d.lines() - 1);
  cx = snap(d, cy, want);
  sel = false;
}

void View::scrollSide(const Document& d, int dir) {
  const int dist = dir * std::max(winW, 1);
  // Wrapped, nothing scrolls sideways: the cursor goes a window's width along its line.
  if (!wrap) left = std::max(left + dist, 0);
  cx = snap(d, cy, std::max(cx + dist, 0));
  want = cx;
  rowX = -1;
  sel = false;
  show(d);
}

void View::toWindowEdge(const Document& d, bool bottom) {
  if (wrap) {
    const int x = aimX(d);
    const std::vector<screenRow> rows = shownRows(d);
    return goRow(d, bottom ? rows.back() : rows.front(), x, false);
  }
  const int row = bottom ? std::min(top + winH - 1, d.lines() - 1) : top;
  move(d, snap(d, row, want), row, false);
}

bool View::allSel(const Document& d) const {
  const int last = d.lines() - 1;
  return all && sel && last >= 1 && ax == 0 && ay == 0 && cy == last &&
         cx == lineWidth(d.line(last), tabStop);
}

bool View::lineSel(const Document& d) const {
  return hasSel() && (ay != cy || allSel(d));
}

bool View::reachesEnd(const Document& d) const {
  if (!toEnd || !hasSel() || ay == cy) return false;
  const int last = d.lines() - 1;
  const auto [x, y] = cy > ay ? std::pair{cx, cy} : std::pair{ax, ay};
  return y == last && x >= lineWidth(d.line(last), tabStop);
}

void View::extendToEnd(const Document& d, int x) {
  move(d, x, d.lines() - 1, true);
  toEnd = true;
}

std::pair<int, int> View::selLines(const Document& d) const {
  if (allSel(d)) return {0, d.lines()};
  return {std::min(ay, cy), reachesEnd(d) ? d.lines() : std::max(ay, cy)};
}

std::pair<int, int> View::selCols() const {
  return {std::min(ax, cx), std::max(ax, cx)};
}

void View::select(int fromX, int fromY, int x, int y, bool throughEnd) {
  place(x, y);
  sel = true;
  ax = fromX;
  ay = fromY;
  toEnd = throughEnd;
}

void View::selectAll(const Document& d) {
  sel = true;
  ax = ay = 0;
  cy = d.lines() - 1;
  cx = want = lineWidth(d.line(cy), tabStop);
  rowX = -1;
  all = true;
  show(d);
}

std::pair<std::u32string, bool> View::selText(const Document& d) const {
  if (lineSel(d)) {
    const auto [from, to] = selLines(d);
    std::u32string out;
    d.buf->lines().each(from, to, [&](std::size_t i, const Line& l) {
      out += d.textOf(static_cast<int>(i), l).runes();
      out.push_back(U'\n');
    });
    return {std::move(out), true};
  }
  const Line line = d.line(cy);
  const auto [a, b] = selCols();
  return {line.runes(colIndex(line, a, tabStop).first, colIndex(line, b, tabStop).first), false};
}

}  // namespace editor
