// The editing screen: the framed window with its title, the text and the selection, the scroll
// bars, the status line and the cursor. It is drawn whole for every frame; only the cells that
// changed reach the screen, and the terminal is sent only those.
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
  // Drawn whole into memory first: the screen is handed only the cells that changed. A part
  // drawn from what it was drawn from in the last frame is left as it stands, unless something
  // was drawn over the editing screen meanwhile.
  onScreen.hold();
  layout();
  if (onScreen.drewOver()) {
    textRows.clear();
    chrome = {};
  }
  const chromeDrawn::menuBar menu{.cols = ui.cols, .style = ui.theme.cell(roleMenu)};
  if (chrome.menu != menu) {
    drawMenuBar(-1, false);
    chrome.menu = menu;
  }
  // The window's rows are laid out once for the text and the cursor.
  std::vector<View::screenRow> rows;
  if (view.wrap) rows = view.shownRows(doc);
  drawWindow(view.wrap ? &rows : nullptr);
  const chromeDrawn::status ref{.cols = ui.cols,
                                .rows = ui.rows,
                                .cx = view.cx,
                                .cy = view.cy,
                                .cp437 = doc.file.fmt.enc == encoding::cp437,
                                .over = over,
                                .style = ui.theme.cell(roleStatus)};
  if (chrome.ref != ref || chrome.message != ui.message) {
    // Moving the cursor changes the position alone: as wide as before, it is drawn over the old.
    std::u32string pos;
    refPosition(pos);
    chromeDrawn::status moved = ref;
    if (chrome.ref) {
      moved.cx = chrome.ref->cx;
      moved.cy = chrome.ref->cy;
    }
    if (chrome.ref == moved && chrome.message == ui.message &&
        chrome.refWidth == static_cast<int>(pos.size())) {
      put(ui.cols - chrome.refWidth, ui.rows - 1, pos, roleStatus);
    } else {
      drawRef(refText(), true);
    }
    chrome.ref = ref;
    chrome.message = ui.message;
    chrome.refWidth = static_cast<int>(pos.size());
  }
  placeCursor(view.wrap ? &rows : nullptr);
  onScreen.release([&](int x, int y, std::span<const screen::Cell> run) {
    if (cellsScreen) return cellsScreen->SetCells(x, y, run);
    for (std::size_t k = 0; k < run.size(); ++k)
      scr->SetCell(x + static_cast<int>(k), y, run[k]);
  });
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
  const chromeDrawn::frame frame{.cols = ui.cols,
                                 .rows = ui.rows,
                                 .bars = settings.scrollBars,
                                 .wrap = view.wrap,
                                 .border = ui.theme.cell(roleFrame),
                                 .title = ui.theme.cell(roleTitle)};
  // The title holds the name, the mark of unsaved changes and of a read-only file.
  std::string named = title();
  if (chrome.box != frame || chrome.title != named) {
    box(0, 1, ui.cols, ui.rows - 2, named, roleFrame, roleTitle);
    chrome.box = frame;
    chrome.title = std::move(named);
    chrome.scroll.reset();  // the box is drawn where the bars stand
  }
  const shownSel s = selectionShown();
  if (view.wrap) {
    // Wrapped rows are drawn whole in every frame (what they show moves with every row above
    // them); only the cells that changed reach the screen all the same.
    textRows.clear();
    std::vector<View::screenRow> own;
    const auto& rows = shown ? *shown : (own = view.shownRows(doc));
    for (int i = 0; i < view.winH; ++i) {
      drawRow(i, i < static_cast<int>(rows.size()) ? &rows[i] : nullptr, s);
    }
  } else {
    drawTextRows(s);
  }
  if (!settings.scrollBars) return;
  const chromeDrawn::bars bars{.cols = ui.cols,
                               .rows = ui.rows,
                               .v = vThumb(),
                               .h = view.wrap ? -1 : hThumb(),
                               .track = ui.theme.cell(roleScrollBar),
                               .thumb = ui.theme.cell(roleThumb)};
  if (chrome.scroll != bars) {
    drawScrollBars();
    chrome.scroll = bars;
  }
}

void Editor::drawTextRows(const shownSel& s) {
  // A row drawn from what it was drawn from last shows the same: it is left as it stands. The
  // window's lines are looked at in one walk down the list of lines, not one for each, and kept
  // only where they changed.
  const auto rows = static_cast<std::size_t>(std::max(view.winH, 0));
  textRows.resize(rows);
  const auto top = static_cast<std::size_t>(view.top);
  auto now = [&](textRow& was, const Line& line) {
    if (textRow::sameLine(was.line, line)) return;
    was.line = line;
    was.drawn = false;
  };
  std::size_t past = 0;  // rows past the last line show an empty one
  doc.buf->lines().each(top, top + rows, [&](std::size_t i, const Line& l) {
    now(textRows[i - top], doc.file.fmt.mixed ? doc.textOf(static_cast<int>(i), l) : l);
    past = i - top + 1;
  });
  for (; past < rows; ++past)
    now(textRows[past], Line());
  for (int i = 0; i < view.winH; ++i) {
    textRow::look as{.left = view.left,
                     .width = view.winW,
                     .tabStop = view.tabStop,
                     .text = ui.theme.cell(roleText),
                     .selected = ui.theme.cell(roleSelection)};
    std::tie(as.lo, as.hi) = s.of(view.top + i);
    textRow& was = textRows[static_cast<std::size_t>(i)];
    if (was.drawn && was.as == as) continue;
    drawLine(i, s);
    was.drawn = true;
    was.as = as;
  }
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
  std::u32string ref;
  refPosition(ref);
  put(ui.cols - static_cast<int>(ref.size()), y, ref, roleStatus);
}

void Editor::refPosition(std::u32string& ref) const {
  char pos[32];
  const int n = std::snprintf(pos, sizeof pos, "%05d:%03d", view.cy + 1, view.cx + 1);
  // The blanks beside the position are drawn too: a long text showing through them would read
  // as part of the number.
  std::u32string own = U"│ ";
  own.append(pos, pos + n);
  own += U' ';
  // Before it, what a user typing should know: a file read as code page 437, lest anyone type
  // into a misread file unaware, and overtype, which types over the text. Each is shown while
  // the line holds it with the position; the position comes first on a narrow screen.
  std::vector<std::u32string_view> marks;
  if (doc.file.fmt.enc == encoding::cp437) marks.push_back(U"│ CP437 ");
  if (over) marks.push_back(U"│ OVR ");
  auto w = static_cast<int>(own.size());
  std::size_t first = marks.size();
  while (first > 0 && w + static_cast<int>(marks[first - 1].size()) <= ui.cols)
    w += static_cast<int>(marks[--first].size());
  for (std::size_t k = first; k < marks.size(); ++k)
    ref += marks[k];
  ref += own;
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
