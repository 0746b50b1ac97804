// Cursor movement. The cursor lives in display columns and may stand anywhere right of a line's
// end; `want` is the column that vertical moves aim for, so a column remembered on a long line is
// found again after passing short ones.
#include <algorithm>

#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

// Leaves `want` untouched, which is what lets vertical() keep aiming for the same column across
// short lines. x has no upper bound, while y is held to existing lines.
void Editor::move(int x, int y, bool extend) {
  if (!extend) {
    sel = false;
  } else if (!sel) {
    // The anchor is taken before cx and cy change, and only when a selection starts, so further
    // extending moves keep it.
    sel = true;
    ax = cx;
    ay = cy;
  }
  cx = std::max(x, 0);
  cy = std::clamp(y, 0, buf->Lines() - 1);
  show();
}

void Editor::show() {
  if (top > cy) top = cy;
  // With winH 10, top 0 and cy 25, top becomes 16 and the cursor sits on the last visible row. At
  // height 0 the formula would put top below the cursor.
  if (winH > 0 && cy >= top + winH) top = cy - winH + 1;
  if (left > cx) left = cx;
  if (winW > 0 && cx >= left + winW) left = cx - winW + 1;
}

void Editor::fitView() {
  layout();
  show();
  // A window that grew would otherwise keep the columns it scrolled past when it was narrow.
  if (winW > 0) left = std::min(left, std::max(cx - winW + 1, 0));
}

// A column inside a wide character or tab goes back to that character's start; one past the line's
// end is returned as it is.
int Editor::snap(int row, int col) const {
  const Line line = buf->Line(row);
  const auto [i, start] = colIndex(line, col, tabStop);
  return i >= static_cast<int>(line.size()) ? col : start;
}

int Editor::right() const {
  const Line line = buf->Line(cy);
  const auto [i, start] = colIndex(line, cx, tabStop);
  if (i >= static_cast<int>(line.size())) return cx + 1;
  return start + width(line[i], start, tabStop);
}

int Editor::charLeft() const {
  return cx <= 0 ? 0 : snap(cy, cx - 1);
}

std::pair<int, int> Editor::wordLeft() const {
  int row = cy;
  Line line = buf->Line(row);
  int a = colIndex(line, cx, tabStop).first;
  for (;;) {
    while (a > 0 && !isWord(line[a - 1]))
      --a;
    if (a > 0) break;
    if (row == 0) return {0, 0};
    line = buf->Line(--row);
    a = static_cast<int>(line.size());
  }
  while (a > 0 && isWord(line[a - 1]))
    --a;
  return {indexCol(line, a, tabStop), row};
}

std::pair<int, int> Editor::wordRight() const {
  int row = cy;
  Line line = buf->Line(row);
  int n = static_cast<int>(line.size());
  int i = colIndex(line, cx, tabStop).first;
  // Runs for the starting row only, so a word at the very start of a later line counts as a stop.
  while (i < n && isWord(line[i]))
    ++i;
  for (;;) {
    while (i < n && !isWord(line[i]))
      ++i;
    if (i < n) return {indexCol(line, i, tabStop), row};
    if (row == buf->Lines() - 1) return {lineWidth(line, tabStop), row};
    line = buf->Line(++row);
    n = static_cast<int>(line.size());
    i = 0;
  }
}

int Editor::firstNonBlank(int row) const {
  const Line line = buf->Line(row);
  const int n = static_cast<int>(line.size());
  int i = 0;
  while (i < n && (line[i] == U' ' || line[i] == U'\t'))
    ++i;
  return indexCol(line, i, tabStop);
}

void Editor::vertical(int dy, bool extend) {
  const int row = std::clamp(cy + dy, 0, buf->Lines() - 1);
  move(snap(row, want), row, extend);
}

void Editor::page(int dir, bool extend) {
  const int d = dir * std::max(winH, 1);
  // Moving top by the same distance first keeps the cursor's row within the window: with winH 20,
  // top 40 and cy 45 become 60 and 65.
  top = std::clamp(top + d, 0, buf->Lines() - 1);
  vertical(d, extend);
}

void Editor::scroll(int dy) {
  top = std::clamp(top + dy, 0, buf->Lines() - 1);
  if (cy < top) cy = top;
  if (cy >= top + winH) cy = top + winH - 1;
  // With winH 0 and top 0 the line above gives -1, so the clamp has to come last.
  cy = std::clamp(cy, 0, buf->Lines() - 1);
  cx = snap(cy, want);
  sel = false;
}

void Editor::scrollSide(int dir) {
  const int d = dir * std::max(winW, 1);
  left = std::max(left + d, 0);
  cx = std::max(cx + d, 0);
  want = cx;
  sel = false;
  show();
}

}  // namespace editor
