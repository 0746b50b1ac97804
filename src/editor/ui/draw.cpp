// The drawing primitives every screen of the editor is made of: text at a position, a filled
// rectangle, a framed box with a centred title and a drop shadow. Each cell is styled by its role
// under the current theme; nothing here reads the screen back.
#include <algorithm>
#include <vector>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

namespace {

// What the PC shows for the bytes 1..31 (code page 437); 127 is the house.
constexpr char32_t controlGlyphs[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
};

// A stray byte of the file (base/utf8.h) has no character of its own to show: it shows as the
// replacement character, in its one column.
char32_t strayGlyph(char32_t r) {
  return base::utf8::isStray(r) ? base::utf8::Replacement : r;
}

}  // namespace

char32_t glyph(char32_t r) {
  if (r >= 1 && r <= 31) return controlGlyphs[r];
  if (r == 127) return 0x2302;
  return strayGlyph(r);
}

screen::Cell Editor::styled(char32_t ch, role r) const {
  screen::Cell c = ui.theme.cell(r);
  c.R = static_cast<std::int32_t>(ch);
  return c;
}

void Editor::setCell(int x, int y, screen::Cell c) {
  if (scr && onScreen.set(x, y, c)) scr->SetCell(x, y, c);
}

void Editor::forgetScreen() {
  if (!scr) return;
  const auto size = scr->Size();
  onScreen.forget(static_cast<int>(size.w), static_cast<int>(size.h));
}

int Editor::put(int x, int y, std::u32string_view text, role r) {
  const screen::Cell style = ui.theme.cell(r);
  // Character by character, a letter and its marks in one cell. Below U+0300 nothing joins (but
  // a CR to a line feed, which no text drawn holds).
  for (std::size_t i = 0; i < text.size() && x < ui.cols;) {
    if (text[i] < 0x300 && (i + 1 == text.size() || text[i + 1] < 0x300)) {
      screen::Cell c = style;
      c.R = static_cast<std::int32_t>(text[i++]);
      setCell(x++, y, c);
      continue;
    }
    base::unicode::segmenter seg;
    seg.starts(text[i]);
    std::size_t j = i + 1;
    while (j < text.size() && !seg.starts(text[j]))
      ++j;
    const std::u32string_view ch = text.substr(i, j - i);
    screen::Cell c = style;
    // Find's field may hold the document's stray bytes, each a character of its own.
    c.R = ch.size() == 1 ? static_cast<std::int32_t>(strayGlyph(ch[0])) : screen::Cluster(ch);
    setCell(x, y, c);
    // R 0: the columns the character covers after its first.
    for (int k = clusterWidth(ch); k > 1 && x + 1 < ui.cols; --k)
      setCell(++x, y, style);
    ++x;
    i = j;
  }
  return x;
}

int Editor::put(int x, int y, std::string_view utf8, role r) {
  return put(x, y, base::utf8::decode(utf8), r);
}

void Editor::fill(int x, int y, int w, int h, char32_t ch, role r) {
  const screen::Cell c = styled(ch, r);
  const int x0 = std::max(x, 0), x1 = std::min(x + w, ui.cols);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, ui.rows);
  for (int row = y0; row < y1; ++row) {
    for (int col = x0; col < x1; ++col)
      setCell(col, row, c);
  }
}

void Editor::divider(int x, int y, int w, role r) {
  if (w < 2) return;
  put(x, y, U"├", r);
  fill(x + 1, y, w - 2, 1, U'─', r);
  put(x + w - 1, y, U"┤", r);
}

void Editor::box(int x, int y, int w, int h, std::string_view title, role frame, role titleRole) {
  const screen::Cell horizontal = styled(U'─', frame);
  const screen::Cell vertical = styled(U'│', frame);
  const int right = x + w - 1, bottom = y + h - 1;
  for (int col = x + 1; col < right; ++col) {
    setCell(col, y, horizontal);
    setCell(col, bottom, horizontal);
  }
  for (int row = y + 1; row < bottom; ++row) {
    setCell(x, row, vertical);
    setCell(right, row, vertical);
  }
  setCell(x, y, styled(U'┌', frame));
  setCell(right, y, styled(U'┐', frame));
  setCell(x, bottom, styled(U'└', frame));
  setCell(right, bottom, styled(U'┘', frame));
  if (title.empty()) return;
  std::u32string t = base::utf8::decode(title);
  t.insert(t.begin(), U' ');
  t.push_back(U' ');
  put(x + (w - static_cast<int>(t.size())) / 2, y, t, titleRole);
}

// The shadow falls two columns to the right and one row below the box.
void Editor::shadow(int x, int y, int w, int h) {
  for (int row = y + 1; row < y + h; ++row)
    dimRun(x + w, x + w + 1, row);
  dimRun(x + 2, x + w + 1, y + h);
}

void Editor::dim(int x, int y) {
  dimRun(x, x, y);
}

namespace {

// The character a screen cell of the text area shows (as a cell holds it), how wide it is, and
// how far into it the cell lies.
struct covered {
  std::int32_t r = ' ';
  int width = 1;
  int offset = 0;
};

// What a row of the text area shows: the characters of a line up to index `to`, from column
// `left` on; when lines wrap, the row's first character is known (at index `from`, column `left`).
struct rowText {
  bool any = false;
  Line line;
  std::size_t from = 0, to = 0;
  int left = 0;
  bool wrapped = false;
};

rowText textOfRow(const Editor& e, int y) {
  if (y < 2 || y > e.ui.rows - 3) return {};
  if (e.view.wrap) {
    const std::vector<View::screenRow> rows = e.view.shownRows(e.doc);
    if (y - 2 >= static_cast<int>(rows.size())) return {};
    const View::screenRow& r = rows[static_cast<std::size_t>(y - 2)];
    return {true, e.doc.line(r.line), r.r.from, r.r.to, r.r.col, true};
  }
  const int row = e.view.top + y - 2;
  if (row >= e.doc.lines()) return {};
  const Line line = e.doc.line(row);
  return {true, line, 0, line.size(), e.view.left, false};
}

covered coveredAt(const Editor& e, const rowText& t, int x) {
  if (!t.any || x < 1 || x > e.view.winW) return {};
  const Line& line = t.line;
  const int col = t.left + x - 1;
  clusterWalk::cluster k;
  if (t.wrapped) {
    // A walk along the row, not a column mapping from the start of what may be a long line.
    pieceWalk walk(line, t.from, t.left, e.view.tabStop);
    bool found = false;
    while (walk.next(k) && k.from < t.to) {
      if (col < k.col + k.width) {
        found = true;
        break;
      }
    }
    if (!found) return {};
  } else {
    const auto [i, start] = colIndex(line, col, e.view.tabStop);
    if (i >= static_cast<int>(line.size())) return {};
    clusterWalk walk(line, static_cast<std::size_t>(i), start, e.view.tabStop);
    walk.next(k);
  }
  const char32_t r = line[k.from];
  if (r == 0 || r == '\t') return {};
  if (k.to == k.from + 1) return {static_cast<std::int32_t>(glyph(r)), k.width, col - k.col};
  return {screen::Cluster(line.runes(k.from, k.to)), k.width, col - k.col};
}

}  // namespace

std::int32_t Editor::shown(int x, int y) const {
  return coveredAt(*this, textOfRow(*this, y), x).r;
}

// dimRun shows the document through the shadow. A wide character needs all of its cells: one
// whose first column lies in the run is drawn whole, one cut by the run's left end shows as a
// space.
void Editor::dimRun(int x0, int x1, int y) {
  if (y < 0 || y >= ui.rows) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, ui.cols - 1);
  const screen::Cell style = ui.theme.cell(roleShadow);
  const rowText row = textOfRow(*this, y);
  for (int x = x0; x <= x1; ++x) {
    const covered under = coveredAt(*this, row, x);
    screen::Cell c = style;
    if (under.offset > 0 || x + under.width > ui.cols) {
      c.R = ' ';
      setCell(x, y, c);
      continue;
    }
    c.R = under.r;
    setCell(x, y, c);
    for (int k = 1; k < under.width; ++k)
      setCell(++x, y, style);
  }
}

}  // namespace editor
