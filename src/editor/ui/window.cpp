// The editing screen: the framed window with its title, the text and the selection, the scroll
// bars, the status line and the cursor. It is drawn whole for every frame; the terminal sends
// only the cells that changed.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/unicode.h"
#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/ui/menu.h"

namespace editor {

void Editor::draw() {
  layout();
  drawMenuBar(-1, false);
  // The window's rows are laid out once for the text and the cursor.
  std::vector<View::screenRow> rows;
  if (view.wrap) rows = view.shownRows(doc);
  drawWindow(view.wrap ? &rows : nullptr);
  drawRef(refText(), true);
  placeCursor(view.wrap ? &rows : nullptr);
}

std::string Editor::refText() const {
  if (!ui.message.empty()) return ui.message;
  if (scr && scr->Caps().AltTap) return "Scribbly  <F1=Help> Press ALT to activate menus";
  return "Scribbly  <F1=Help> Press ESC to activate menus";
}

std::string Editor::title() const {
  std::string t = "Untitled";
  if (!doc.file.name.empty()) {
    const std::size_t cut = doc.file.name.find_last_of("/\\:");
    std::u32string base = base::utf8::decode(
        cut == std::string::npos ? doc.file.name : std::string_view(doc.file.name).substr(cut + 1));
    for (char32_t& r : base) {
      r = base::unicode::toUpperSimple(r);
    }
    t = base::utf8::encode(base);
  }
  // Changes that no save has written yet, as most editors mark them.
  if (doc.modified()) t += "*";
  if (opts.ReadOnly) t += " (READ-ONLY)";
  return t;
}

void Editor::drawWindow(const std::vector<View::screenRow>* shown) {
  box(0, 1, ui.cols, ui.rows - 2, title(), roleFrame, roleTitle);
  const shownSel s = selectionShown();
  if (view.wrap) {
    std::vector<View::screenRow> own;
    const auto& rows = shown ? *shown : (own = view.shownRows(doc));
    for (int i = 0; i < view.winH; ++i) {
      drawRow(i, i < static_cast<int>(rows.size()) ? &rows[i] : nullptr, s);
    }
  } else {
    for (int i = 0; i < view.winH; ++i) {
      drawLine(i, s);
    }
  }
  if (settings.scrollBars) drawScrollBars();
}

// ---- The text

Editor::shownSel Editor::selectionShown() const {
  shownSel s;
  if (!view.hasSel()) return s;
  if (view.lineSel(doc)) {
    std::tie(s.from, s.to) = view.selLines(doc);
  } else {
    s.row = view.cy;
    s.lo = std::min(view.cx, view.ax);
    s.hi = std::max(view.cx, view.ax);
  }
  return s;
}

void Editor::drawLine(int i) {
  drawLine(i, selectionShown());
}

namespace {

// How a code point of the text looks in the window; 0 marks the right half of a wide character.
char32_t displayForm(char32_t r) {
  return r == 0 ? U' ' : glyph(r);
}

}  // namespace

// The selected display columns [lo, hi) of a line.
std::pair<int, int> Editor::shownSel::of(int line) const {
  if (line >= from && line < to) return {0, 1 << 30};
  if (line == row) return {lo, hi};
  return {0, 0};
}

// drawLine draws the characters the window shows (from the one that covers column `left`), so a
// long line costs one walk to that column and no more.
void Editor::drawLine(int i, const shownSel& s) {
  if (view.wrap) {
    const std::vector<View::screenRow> rows = view.shownRows(doc);
    return drawRow(i, i < static_cast<int>(rows.size()) ? &rows[i] : nullptr, s);
  }
  const int row = view.top + i;
  const Line line = doc.line(row);
  const auto [first, start] = colIndex(line, view.left, view.tabStop);
  span at{static_cast<std::size_t>(first), start, view.left, line.size(), -1};
  drawSpan(i + 2, line, at, s.of(row));
}

// A row of a wrapped line shows its own characters; the blank columns after a row that another
// follows stand for the break between them, selected when the selection runs on across it.
void Editor::drawRow(int i, const View::screenRow* r, const shownSel& s) {
  if (!r) {
    drawSpan(i + 2, Line(), {}, {0, 0});
    return;
  }
  const Line line = doc.line(r->line);
  drawSpan(i + 2, line, {r->r.from, r->r.col, r->r.col, r->r.to, r->r.last ? -1 : r->r.end},
           s.of(r->line));
}

// drawSpan draws columns [left, left + winW) of a line on screen row y, with the characters from
// index `from` (at column `start`) to index `to`. A character is drawn whole or not at all: one
// cut by either edge of the window shows as spaces.
void Editor::drawSpan(int y, const Line& line, const span& at, std::pair<int, int> sel) {
  const auto [lo, hi] = sel;
  const int end = at.left + view.winW;
  const screen::Cell text = ui.theme.cell(roleText);
  const screen::Cell selected = ui.theme.cell(roleSelection);
  auto styleAt = [&](int k) { return k >= lo && k < hi ? selected : text; };
  auto blank = [&](int k) {
    screen::Cell c = at.gap < 0 || k < at.gap     ? styleAt(k)
                     : lo < at.gap && at.gap < hi ? selected
                                                  : text;
    c.R = ' ';
    setCell(k - at.left + 1, y, c);
  };
  pieceWalk walk(line, at.from, at.start, view.tabStop);
  clusterWalk::cluster k;
  int col = at.left;  // the first column not drawn yet
  while (col < end && walk.next(k) && k.from < at.to) {
    const int to = std::min(k.col + k.width, end);
    if (walk.lead() == U'\t' || k.col < at.left || k.col + k.width > end) {
      for (; col < to; ++col)
        blank(col);
      continue;
    }
    screen::Cell c = styleAt(k.col);
    c.R = k.to == k.from + 1 ? static_cast<std::int32_t>(displayForm(walk.lead()))
                             : screen::Cluster(line.runes(k.from, k.to));
    setCell(col - at.left + 1, y, c);
    // The columns it covers, in its style.
    c.R = 0;
    for (++col; col < to; ++col)
      setCell(col - at.left + 1, y, c);
  }
  for (; col < end; ++col)
    blank(col);
}

std::pair<int, int> Editor::textAt(int x, int y) const {
  if (view.wrap) {
    const View::screenRow r = rowAt(y);
    const lineRows rows = view.rowsOf(doc, r.line);
    return {view.snap(doc, r.line, rows.aim(r.r, r.r.col + std::max(x - 1, 0))), r.line};
  }
  const int row = std::clamp(view.top + y - 2, 0, doc.lines() - 1);
  return {view.snap(doc, row, std::max(view.left + x - 1, 0)), row};
}

View::screenRow Editor::rowAt(int y) const {
  const std::vector<View::screenRow> rows = view.shownRows(doc);
  const int i = y - 2;
  if (i < 0) return view.step(doc, rows.front(), i);
  const int n = static_cast<int>(rows.size());
  if (i < n) return rows[static_cast<std::size_t>(i)];
  return view.step(doc, rows.back(), i - n + 1);
}

bool Editor::onText(int y) const {
  if (view.wrap) return y - 2 < static_cast<int>(view.shownRows(doc).size());
  return view.top + y - 2 < doc.lines();
}

void Editor::drawRef(std::string_view text, bool withPosition) {
  const int y = ui.rows - 1;
  fill(0, y, ui.cols, 1, ' ', roleStatus);
  put(1, y, text, roleStatus);
  if (!withPosition) return;
  char pos[32];
  const int n = std::snprintf(pos, sizeof pos, "%05d:%03d", view.cy + 1, view.cx + 1);
  // The blanks beside the position are drawn too: a long text showing through them would read
  // as part of the number.
  std::string ref = "│ " + std::string(pos, n) + " ";
  // Before it, what a user typing should know: a file read as code page 437, lest anyone type
  // into a misread file unaware, and overtype, which types over the text. Each is shown while
  // the line holds it with the position; the position comes first on a narrow screen.
  std::vector<std::string_view> marks;
  if (doc.file.fmt.enc == encoding::cp437) marks.push_back("│ CP437 ");
  if (over) marks.push_back("│ OVR ");
  auto width = [](std::string_view s) { return static_cast<int>(base::utf8::decode(s).size()); };
  int w = width(ref);
  std::size_t first = marks.size();
  while (first > 0 && w + width(marks[first - 1]) <= ui.cols)
    w += width(marks[--first]);
  for (std::size_t k = marks.size(); k > first; --k)
    ref.insert(0, marks[k - 1]);
  put(ui.cols - w, y, ref, roleStatus);
}

void Editor::placeCursor(const std::vector<View::screenRow>* shown) {
  if (!scr) return;
  const screen::Cursor shape = over ? screen::CursorBlock : screen::CursorUnderline;
  if (view.wrap) {
    std::vector<View::screenRow> own;
    const auto& rows = shown ? *shown : (own = view.shownRows(doc));
    const auto at = std::find(rows.begin(), rows.end(), view.cursorRow(doc));
    if (at == rows.end()) return scr->ShowCursor(0, 0, screen::CursorHidden);
    scr->ShowCursor(view.cx - at->r.col + 1, static_cast<int>(at - rows.begin()) + 2, shape);
    return;
  }
  scr->ShowCursor(view.cx - view.left + 1, view.cy - view.top + 2, shape);
}

// ---- Scroll bars

int Editor::hMax() const {
  return std::max(lineWidth(doc.line(view.cy), view.tabStop), 255);
}

int Editor::vThumb() const {
  const int lines = doc.lines();
  if (view.wrap) {
    // Wrapped, the thumb moves within a line as well, by the cursor's share of its width: a
    // document of one long line is read from top to bottom too.
    const int w = lineWidth(doc.line(view.cy), view.tabStop);
    const double at = view.cy + (w > 0 ? std::min(view.cx, w) / static_cast<double>(w) : 0);
    const int track = ui.rows - 7;
    return std::clamp(static_cast<int>(at * track / std::max(lines - 1, 1)), 0, std::max(track, 0));
  }
  if (lines <= 1) return 0;
  return static_cast<int>(static_cast<long long>(view.cy) * (ui.rows - 7) / (lines - 1));
}

int Editor::hThumb() const {
  const int max = hMax();
  return static_cast<int>(static_cast<long long>(ui.cols - 5) * std::min(max, view.cx) / max);
}

void Editor::drawScrollBars() {
  const int x = ui.cols - 1, y = ui.rows - 2;
  setCell(x, 2, styled(U'↑', roleScrollBar));
  setCell(x, ui.rows - 3, styled(U'↓', roleScrollBar));
  fill(x, 3, 1, vTrack(), U'░', roleScrollBar);
  if (ui.rows >= 7) setCell(x, 3 + vThumb(), styled(U'■', roleThumb));

  // Wrapped lines leave nothing to scroll sideways: the frame's edge stays.
  if (view.wrap) return;
  setCell(1, y, styled(U'←', roleScrollBar));
  setCell(ui.cols - 2, y, styled(U'→', roleScrollBar));
  fill(2, y, hTrack(), 1, U'░', roleScrollBar);
  setCell(2 + hThumb(), y, styled(U'■', roleThumb));
}

}  // namespace editor
