// The editing screen: the framed window with its title, the text and the selection, the scroll
// bars, the status line and the cursor. It is drawn whole for every frame; only the cells that
// changed reach the screen, and the terminal is sent only those.
#include <algorithm>
#include <cstdio>
#include <tuple>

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
  drawWindow();
  const chromeDrawn::status ref{.cols = ui.cols,
                                .rows = ui.rows,
                                .cx = view.cx,
                                .cy = view.cy,
                                .cp437 = doc.file.fmt.enc == encoding::cp437,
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
  placeCursor();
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
  if (opts.ReadOnly) t += " (READ-ONLY)";
  return t;
}

void Editor::drawWindow() {
  const chromeDrawn::frame frame{.cols = ui.cols,
                                 .rows = ui.rows,
                                 .readOnly = opts.ReadOnly,
                                 .bars = settings.scrollBars,
                                 .border = ui.theme.cell(roleFrame),
                                 .title = ui.theme.cell(roleTitle)};
  if (chrome.box != frame || chrome.name != doc.file.name) {
    box(0, 1, ui.cols, ui.rows - 2, title(), roleFrame, roleTitle);
    chrome.box = frame;
    chrome.name = doc.file.name;
    chrome.scroll.reset();  // the box is drawn where the bars stand
  }
  const shownSel s = selectionShown();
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
    std::tie(as.lo, as.hi) = selectedCols(view.top + i, s);
    textRow& was = textRows[static_cast<std::size_t>(i)];
    if (was.drawn && was.as == as) continue;
    drawLine(i, s);
    was.drawn = true;
    was.as = as;
  }
  if (!settings.scrollBars) return;
  const chromeDrawn::bars bars{.cols = ui.cols,
                               .rows = ui.rows,
                               .v = vThumb(),
                               .h = hThumb(),
                               .track = ui.theme.cell(roleScrollBar),
                               .thumb = ui.theme.cell(roleThumb)};
  if (chrome.scroll != bars) {
    drawScrollBars();
    chrome.scroll = bars;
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

// drawLine draws the characters the window shows (from the one that covers column `left`), so a
// long line costs one walk to that column and no more. A character is drawn whole or not at all:
// one cut by either edge of the window shows as spaces.
std::pair<int, int> Editor::selectedCols(int row, const shownSel& s) const {
  if (row >= s.from && row < s.to) return {0, 1 << 30};
  if (row == s.row) return {s.lo, s.hi};
  return {0, 0};
}

void Editor::drawLine(int i, const shownSel& s) {
  const int row = view.top + i;
  const int y = i + 2;
  const auto [lo, hi] = selectedCols(row, s);

  const Line line = doc.line(row);
  const int end = view.left + view.winW;
  const screen::Cell text = ui.theme.cell(roleText);
  const screen::Cell selected = ui.theme.cell(roleSelection);
  auto styleAt = [&](int k) { return k >= lo && k < hi ? selected : text; };
  auto blank = [&](int k) {
    screen::Cell c = styleAt(k);
    c.R = ' ';
    setCell(k - view.left + 1, y, c);
  };
  const auto [first, start] = colIndex(line, view.left, view.tabStop);
  clusterWalk walk(line, static_cast<std::size_t>(first), start, view.tabStop);
  clusterWalk::cluster k;
  int col = view.left;  // the first column not drawn yet
  while (col < end && walk.next(k)) {
    const int to = std::min(k.col + k.width, end);
    if (line[k.from] == U'\t' || k.col < view.left || k.col + k.width > end) {
      for (; col < to; ++col)
        blank(col);
      continue;
    }
    screen::Cell c = styleAt(k.col);
    c.R = k.to == k.from + 1 ? static_cast<std::int32_t>(displayForm(line[k.from]))
                             : screen::Cluster(line.runes(k.from, k.to));
    setCell(col - view.left + 1, y, c);
    // The columns it covers, in its style.
    c.R = 0;
    for (++col; col < to; ++col)
      setCell(col - view.left + 1, y, c);
  }
  for (; col < end; ++col)
    blank(col);
}

std::pair<int, int> Editor::textAt(int x, int y) const {
  const int row = std::clamp(view.top + y - 2, 0, doc.lines() - 1);
  return {view.snap(doc, row, std::max(view.left + x - 1, 0)), row};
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
  // A file read as code page 437 says so, lest anyone type into a misread file unaware.
  if (doc.file.fmt.enc == encoding::cp437) ref = U"│ CP437 ";
  char pos[32];
  const int n = std::snprintf(pos, sizeof pos, "%05d:%03d", view.cy + 1, view.cx + 1);
  // The blanks beside the position are drawn too: a long text showing through them would read
  // as part of the number.
  ref += U"│ ";
  ref.append(pos, pos + n);
  ref += U' ';
}

void Editor::placeCursor() {
  if (!scr) return;
  scr->ShowCursor(view.cx - view.left + 1, view.cy - view.top + 2,
                  over ? screen::CursorBlock : screen::CursorUnderline);
}

// ---- Scroll bars

int Editor::hMax() const {
  return std::max(lineWidth(doc.line(view.cy), view.tabStop), 255);
}

int Editor::vThumb() const {
  const int lines = doc.lines();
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

  setCell(1, y, styled(U'←', roleScrollBar));
  setCell(ui.cols - 2, y, styled(U'→', roleScrollBar));
  fill(2, y, hTrack(), 1, U'░', roleScrollBar);
  setCell(2 + hThumb(), y, styled(U'■', roleThumb));
}

}  // namespace editor
