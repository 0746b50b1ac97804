// Editing at the cursor. Every change goes through setLine, insertLines or deleteLines, so the
// revision tells the event loop that the event changed the document. Lines are built with
// Line::slice and Line::concat, which copy a short line once instead of widening it to four bytes a
// code point and back, and share all but a piece or two of a long one.
#include <algorithm>

#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

namespace {

Line spaces(std::size_t n) {
  return Line(std::u32string(n, U' '));
}

int indexOf(const Line& line, int col, int tabStop) {
  return colIndex(line, col, tabStop).first;
}

}  // namespace

Line Editor::padTo(int row, int col) {
  Line line = buf->Line(row);
  const int w = lineWidth(line, tabStop);
  if (w < col) {
    line = Line::concat({line, spaces(col - w)});
    buf->setLine(row, line);
  }
  return line;
}

void Editor::typeRune(char32_t r) {
  // Lines hold no line feed: one typed into a line (Ctrl+P, Ctrl+J) would turn into a line break
  // only when the document is saved and read again.
  if (r == U'\n') return;
  // A character typed over a selection takes the selection's place, in overtype mode as well:
  // overwriting the character after it too would lose text the user never selected.
  const bool replaced = hasSel();
  if (replaced) deleteSel();
  sel = false;
  const Line line = padTo(cy, cx);
  const std::size_t i = indexOf(line, cx, tabStop);
  const Line one(std::u32string_view(&r, 1));
  const std::size_t after = over && !replaced && i < line.size() ? i + 1 : i;
  const Line next = Line::concat({line.slice(0, i), one, line.slice(after)});
  buf->setLine(cy, next);
  cx = want = indexCol(next, static_cast<int>(i) + 1, tabStop);
  dirty = true;
}

void Editor::enter() {
  if (hasSel()) deleteSel();
  sel = false;
  const Line line = buf->Line(cy);
  const std::size_t a = std::min<std::size_t>(indexOf(line, cx, tabStop), line.size());
  std::size_t s = 0;
  while (s < line.size() && line[s] == U' ')
    ++s;
  const std::size_t n = std::min(a, s);
  buf->setLine(cy, line.slice(0, a));
  buf->insertLines(cy + 1, {Line::concat({spaces(n), line.slice(a)})});
  ++cy;
  cx = want = static_cast<int>(n);
  dirty = true;
}

void Editor::splitHere() {
  const Line line = buf->Line(cy);
  const std::size_t i = indexOf(line, cx, tabStop);
  buf->setLine(cy, line.slice(0, i));
  buf->insertLines(cy + 1, {line.slice(i)});
  dirty = true;
}

void Editor::backspace() {
  if (hasSel()) {
    deleteSel();
    return;
  }
  sel = false;
  if (cx > 0) {
    const Line line = buf->Line(cy);
    if (lineWidth(line, tabStop) < cx) {
      cx = want = cx - 1;
      return;
    }
    const auto [i, s] = colIndex(line, cx - 1, tabStop);
    buf->setLine(cy, Line::concat({line.slice(0, i), line.slice(i + 1)}));
    cx = s;
  } else {
    if (cy == 0) return;
    const Line above = buf->Line(cy - 1);
    cx = lineWidth(above, tabStop);
    buf->setLine(cy - 1, Line::concat({above, buf->Line(cy)}));
    buf->deleteLines(cy, cy + 1);
    --cy;
  }
  want = cx;
  dirty = true;
}

void Editor::del() {
  if (hasSel()) {
    deleteSel();
    return;
  }
  sel = false;
  const Line line = buf->Line(cy);
  const std::size_t i = indexOf(line, cx, tabStop);
  if (i < line.size()) {
    buf->setLine(cy, Line::concat({line.slice(0, i), line.slice(i + 1)}));
  } else {
    if (cy == buf->Lines() - 1) return;
    const Line padded = padTo(cy, cx);
    buf->setLine(cy, Line::concat({padded, buf->Line(cy + 1)}));
    buf->deleteLines(cy + 1, cy + 2);
  }
  dirty = true;
}

void Editor::cutLine() {
  sel = false;
  std::u32string text = buf->Line(cy).runes();
  text.push_back(U'\n');
  setClip(std::move(text), true);
  if (buf->Lines() == 1) {
    buf->setLine(0, Line());
  } else {
    buf->deleteLines(cy, cy + 1);
    cy = std::min(cy, buf->Lines() - 1);
  }
  cx = want = 0;
  dirty = true;
}

void Editor::cutToEnd() {
  sel = false;
  const Line line = buf->Line(cy);
  const std::size_t i = indexOf(line, cx, tabStop);
  setClip(line.runes(i), false);
  buf->setLine(cy, line.slice(0, i));
  dirty = true;
}

void Editor::deleteWordRest() {
  sel = false;
  const Line line = buf->Line(cy);
  const std::size_t n = line.size();
  const std::size_t i = indexOf(line, cx, tabStop);
  std::size_t j = i;
  while (j < n && isWord(line[j]))
    ++j;
  if (j == i && i < n) ++j;
  while (j < n && line[j] == U' ')
    ++j;
  buf->setLine(cy, Line::concat({line.slice(0, i), line.slice(j)}));
  dirty = true;
}

bool Editor::indentsWithTabs(const Buffer& b) {
  // The first indented lines decide; a line that starts with one space and then something else
  // is more often a continued comment (" * ...") than indentation.
  constexpr int enough = 20, lookAt = 10000;
  int tabs = 0, spaced = 0;
  for (int row = 0; row < std::min(b.Lines(), lookAt) && tabs + spaced < enough; ++row) {
    const Line line = b.Line(row);
    if (line.size() < 2) continue;
    if (line[0] == U'\t') ++tabs;
    if (line[0] == U' ' && line[1] == U' ') ++spaced;
  }
  return tabs > spaced;
}

bool Editor::tabChars() const {
  if (tabIndent) return true;
  // make wants its recipes indented with tab characters.
  const std::string base = pathBase(file.name);
  return base == "Makefile" || base == "makefile" || base == "GNUmakefile" ||
         (base.size() > 3 && base.ends_with(".mk"));
}

void Editor::tab() {
  if (hasSel()) {
    indent(+1);
    return;
  }
  const int n = tabWidth(cx, tabStop);
  if (over) {
    // Overtype Tab only moves: the text, and so the modified state, stay as they are.
    cx = want = cx + n;
    return;
  }
  if (tabChars()) return typeRune(U'\t');
  for (int k = 0; k < n; ++k)
    typeRune(U' ');
}

void Editor::indent(int dir) {
  const int t = tabStop > 0 ? tabStop : 8;
  const bool whole = lineSel();
  const bool chars = !whole && hasSel();
  const auto [from, to] = whole ? selLines() : std::pair{cy, cy + 1};
  const Line unit = tabChars() ? Line(std::u32string_view(U"\t")) : spaces(t);
  Line before, after;  // line cy, for moving a selection within it
  int shift = 0;       // code points added (or, when negative, removed) at the start of line cy
  for (int row = from; row < to; ++row) {
    const Line line = buf->Line(row);
    Line next;
    int added = 0;
    if (dir >= 1) {
      // Empty lines stay empty, but are stored again like the others, so that the event always
      // counts as a change.
      next = line.empty() ? line : Line::concat({unit, line});
      added = line.empty() ? 0 : static_cast<int>(unit.size());
    } else {
      // One level of indentation goes, of either kind: a tab, or up to a tab stop of spaces.
      std::size_t k = 0;
      if (!line.empty() && line[0] == U'\t') {
        k = 1;
      } else {
        while (k < line.size() && k < static_cast<std::size_t>(t) && line[k] == U' ')
          ++k;
      }
      next = line.slice(k);
      added = -static_cast<int>(k);
    }
    buf->setLine(row, next);
    if (row == cy) {
      before = line;
      after = next;
      shift = added;
    }
  }
  dirty = true;
  if (chars) {
    // The selected characters stay selected: both ends move with the text they stand on.
    const int oldW = lineWidth(before, tabStop), newW = lineWidth(after, tabStop);
    auto follow = [&](int col) {
      if (col >= oldW) return std::max(col + newW - oldW, 0);
      const int i = indexOf(before, col, tabStop) + shift;
      return indexCol(after, std::max(i, 0), tabStop);
    };
    ax = follow(ax);
    cx = want = follow(cx);
    return;
  }
  if (!whole) cx = want = std::max(cx + dir * t, 0);
}

void Editor::insertText(std::u32string_view text) {
  const Line line = padTo(cy, cx);
  const std::size_t i = indexOf(line, cx, tabStop);
  std::vector<Line> segs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find(U'\n', start);
    const std::u32string_view part = text.substr(
        start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
    segs.push_back(segs.empty() ? Line::concat({line.slice(0, i), Line(part)}) : Line(part));
    if (nl == std::u32string_view::npos) break;
    start = nl + 1;
  }
  const int w = lineWidth(segs.back(), tabStop);
  segs.back() = Line::concat({segs.back(), line.slice(i)});
  const int k = static_cast<int>(segs.size()) - 1;
  buf->setLine(cy, segs[0]);
  if (k > 0) buf->insertLines(cy + 1, std::vector<Line>(segs.begin() + 1, segs.end()));
  cy += k;
  cx = w;
  dirty = true;
}

}  // namespace editor
