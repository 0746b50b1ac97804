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
  drawWindow();
  drawRef(refText(), true);
  placeCursor();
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

void Editor::drawWindow() {
  box(0, 1, ui.cols, ui.rows - 2, title(), roleFrame, roleTitle);
  const shownSel s = selectionShown();
  for (int i = 0; i < view.winH; ++i) {
    drawLine(i, s);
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

// drawLine draws the characters the window shows (from the one that covers column `left`), so a
// long line costs one walk to that column and no more. A character is drawn whole or not at all:
// one cut by either edge of the window shows as spaces.
void Editor::drawLine(int i, const shownSel& s) {
  const int row = view.top + i;
  const int y = i + 2;
  int lo = 0, hi = 0;
  if (row >= s.from && row < s.to) {
    hi = 1 << 30;
  } else if (row == s.row) {
    lo = s.lo;
    hi = s.hi;
  }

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
