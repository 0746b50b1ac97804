// The view: where a document is looked at and worked on. The cursor, the selection's anchor, the
// scroll and the window's size, and the bookmarks, all in the view's coordinates: `cx`, `want`,
// `ax`, `left` are display columns (tabs expanded at `tabStop`, wide characters two columns);
// `cy`, `ay`, `top` are line numbers. A code point's place in a line is an index, and the two
// meet only through colIndex and indexCol (core/text.h).
//
// Movement reads the document and changes only the view. The cursor may stand anywhere right of
// a line's end; `want` is the column that vertical moves aim for, so a column remembered on a
// long line is found again after passing short ones.
//
// When lines wrap (`wrap`, core/wrap.h) the window shows rows rather than lines: nothing scrolls
// sideways (`left` is 0), the first row shown is the one of line `top` that begins at column
// `topCol`, and the moves that go by lines unwrapped go by rows, aiming at the column within
// the row that `rowX` remembers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/document.h"
#include "editor/core/wrap.h"

namespace editor {

struct mark {
  bool set = false;
  int x = 0;  // display column
  int y = 0;  // line
};

class View {
 public:
  // ---- The cursor and the scroll (core/view.cpp) --------------------------------------------
  // move puts the cursor at (x, y), within the document's lines and at the start of the character
  // x falls in; extend keeps (or starts) the selection, anchored where the cursor was. `want` is
  // left to the caller: vertical moves keep it, and jump is move for every other command, aiming
  // vertical moves at the column reached.
  void move(const Document& d, int x, int y, bool extend);
  void jump(const Document& d, int x, int y, bool extend);
  // place puts the cursor at (x, y) as given, aiming vertical moves at x, with nothing selected.
  void place(int x, int y);
  // toColumn moves the cursor within its line, aiming vertical moves there; the selection, even
  // an empty one whose anchor a Shift move would still start from, is left as it is.
  void toColumn(int x) {
    cx = want = x;
    rowX = -1;
  }
  // show scrolls as little as brings the cursor into the window. Rows are found in the document:
  // without it, when lines wrap, only the sideways scroll is dropped, and the next show(d) (the
  // event loop's, after every event) finds the rows.
  void show(const Document& d);
  void show();
  // fit brings the cursor back into a window that changed size, with no more columns scrolled
  // past than that takes.
  void fit(const Document& d);
  void resize(int w, int h) {
    winW = w;
    winH = h;
  }
  // scrollTo shows the document from line `row` and column `col` on, wherever the cursor is;
  // when lines wrap, from the row of line `row` that holds column `col`.
  void scrollTo(int row, int col) {
    top = row;
    left = wrap ? 0 : col;
    topCol = wrap ? col : 0;
  }
  // setWrap turns the wrapping of long lines on or off, the cursor kept in view.
  void setWrap(const Document& d, bool on);
  // reset: the start of a new document, with nothing selected and no bookmarks.
  void reset();
  int snap(const Document& d, int row, int col) const;       // col, or the start of its character
  int snapAfter(const Document& d, int row, int col) const;  // col, or the end of its character
  int right(const Document& d) const;     // the column one character to the right of the cursor
  int charLeft(const Document& d) const;  // the column one character to the left of the cursor
  std::pair<int, int> wordLeft(const Document& d) const;   // (column, line)
  std::pair<int, int> wordRight(const Document& d) const;  // (column, line)
  int firstNonBlank(const Document& d, int row) const;
  void vertical(const Document& d, int dy, bool extend);
  void page(const Document& d, int dir, bool extend);
  void scroll(const Document& d, int dy);
  void scrollSide(const Document& d, int dir);
  // toWindowEdge moves the cursor to the window's first row, or its last, aiming as Up and Down
  // do; nothing is selected.
  void toWindowEdge(const Document& d, bool bottom);

  // ---- Rows, when lines wrap (core/view_rows.cpp) -------------------------------------------
  // A row of the window: a row of line `line`. Past the end of a line's text only the cursor's
  // line has rows, as far as the cursor.
  struct screenRow {
    int line = 0;
    wrapRow r;
    friend bool operator==(const screenRow&, const screenRow&) = default;
  };
  lineRows rowsOf(const Document& d, int line) const;
  screenRow rowOf(const Document& d, int line, int col) const;  // the row showing column col
  screenRow cursorRow(const Document& d) const { return rowOf(d, cy, cx); }
  screenRow topRow(const Document& d) const;
  std::optional<screenRow> below(const Document& d, const screenRow& r) const;
  std::optional<screenRow> above(const Document& d, const screenRow& r) const;
  // The rows of the window, the top one first; fewer where the document ends.
  std::vector<screenRow> shownRows(const Document& d) const;
  // step: the row n rows below (n > 0) or above r, or the last one there is on the way.
  screenRow step(const Document& d, screenRow r, int n) const;
  // rowHome: where Home goes first on a row that continues a line, the cursor not at its start;
  // rowEnd: where End goes first on a row that more of its line follows, the cursor not on its
  // last character. None when they go by the line.
  std::optional<int> rowHome(const Document& d) const;
  std::optional<int> rowEnd(const Document& d) const;

  // ---- The selection (core/view.cpp) --------------------------------------------------------
  // Its one end is the anchor (ax, ay), the other the cursor: a run of characters within one
  // line, or whole lines as soon as it spans lines.
  bool hasSel() const { return sel && (ax != cx || ay != cy); }
  bool allSel(const Document& d) const;
  bool lineSel(const Document& d) const;
  // A selection of whole lines stops before the line that its lower end is on, as Shift+Down
  // selects one line at a time. A selection taken to the end of the text (`toEnd`: Shift+Down on
  // the last line, Shift+Ctrl+End, a drag below the last line, or one started at the end) takes
  // in the last line as well, while its lower end stands at or beyond that line's end
  // (reachesEnd): the last line has no line end for the selection to stop before.
  bool reachesEnd(const Document& d) const;
  // extendToEnd extends the selection to column x (at or beyond the end) of the last line, taking
  // that line in.
  void extendToEnd(const Document& d, int x);
  std::pair<int, int> selLines(const Document& d) const;  // [from, to)
  std::pair<int, int> selCols() const;                    // [from, to) display columns on line cy
  // select: from the anchor (fromX, fromY) to the cursor at (x, y), vertical moves aiming at x;
  // throughEnd when the end on the last line takes it in (reachesEnd).
  void select(int fromX, int fromY, int x, int y, bool throughEnd = false);
  void selectAll(const Document& d);
  void unselect() { sel = false; }
  std::pair<std::u32string, bool> selText(const Document& d) const;  // (code points, whole lines)

  // ---- Bookmarks (core/marks.cpp) -----------------------------------------------------------
  void setMark(int n) { marks[n] = {true, cx, cy}; }
  // followMarks moves the bookmarks with their text after the document's lines changed from
  // `before`, and clears those whose line was deleted.
  void followMarks(const Document& d, const LineList& before);

  // ---- Fields -------------------------------------------------------------------------------
  int cx = 0;
  int cy = 0;
  int want = 0;
  int top = 0;
  int left = 0;
  int winW = 78;
  int winH = 21;
  bool sel = false;
  int ax = 0, ay = 0;
  // Select All was used: a selection from the very start to the end of the last line is then
  // all of the lines, though it ends within one.
  bool all = false;
  bool toEnd = false;  // see reachesEnd
  std::array<mark, 4> marks{};
  int tabStop = 8;
  bool wrap = false;
  int topCol = 0;
  // The column within a row that vertical moves aim for while lines wrap; -1 until one has
  // worked it out from where the cursor stood after a horizontal move.
  int rowX = -1;

 private:
  int aimX(const Document& d) const;
  // goRow puts the cursor in row r at column x of it, as vertical moves do.
  void goRow(const Document& d, const screenRow& r, int x, bool extend);
  void showRows(const Document& d);
  mutable wrapMemo memo_;
};

}  // namespace editor
