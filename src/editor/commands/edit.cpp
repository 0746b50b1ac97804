// Editing at the cursor. Every change goes through the document's setLine, insertLines,
// deleteLines, splitLine or joinLines, which leave it modified and raise the revision that tells
// the event loop that the event changed the document. Lines are built with Line::slice and
// Line::concat, which copy a short line once instead of widening it to four bytes a code point and
// back, and share all but a piece or two of a long one.
#include <algorithm>

#include "base/utf8.h"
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

// Whether `added` put at index i would become part of the character before it (a mark after a
// letter), rather than a character of its own.
bool joinsBefore(const Line& line, std::size_t i, const Line& added) {
  if (i == 0) return false;
  const std::size_t from = clusterStart(line, i - 1);
  return !atBoundary(Line::concat({line.slice(from, i), added}), i - from);
}

}  // namespace

// After an edit at the cursor, the cursor stays, unless what came up to it is a mark that joins
// the character before it: then it stands at that character's start.
void Editor::keepOutsideCharacters() {
  if (const int at = view.snap(doc, view.cy, view.cx); at != view.cx) view.toColumn(at);
}

Line Editor::padTo(int row, int col) {
  Line line = doc.line(row);
  const int w = lineWidth(line, view.tabStop);
  if (w < col) {
    line = Line::concat({line, spaces(col - w)});
    doc.setLine(row, line);
  }
  return line;
}

void Editor::typeRune(char32_t r) {
  // Lines hold no line feed: one typed into a line (Ctrl+P, Ctrl+J) would turn into a line break
  // only when the document is saved and read again.
  if (r == U'\n') return;
  // A surrogate stands for a stray byte of the file (base/utf8.h): no key may type one.
  if (r >= 0xD800 && r <= 0xDFFF) r = base::utf8::Replacement;
  // A character typed over a selection takes the selection's place, in overtype mode as well:
  // overwriting the character after it too would lose text the user never selected.
  const bool replaced = view.hasSel();
  if (replaced) deleteSel();
  view.unselect();
  const Line line = padTo(view.cy, view.cx);
  const std::size_t i = indexOf(line, view.cx, view.tabStop);
  const Line one(std::u32string_view(&r, 1));
  // Overtyping replaces the whole character under the cursor, marks and all; a mark typed joins
  // the character before it, so it is added rather than put in the next one's place.
  const std::size_t after =
      over && !replaced && i < line.size() && !joinsBefore(line, i, one) ? clusterEnd(line, i) : i;
  const Line next = Line::concat({line.slice(0, i), one, line.slice(after)});
  doc.setLine(view.cy, next);
  view.toColumn(indexCol(next, static_cast<int>(i) + 1, view.tabStop));
}

void Editor::enter() {
  if (view.hasSel()) deleteSel();
  view.unselect();
  const Line line = doc.line(view.cy);
  const std::size_t a = std::min<std::size_t>(indexOf(line, view.cx, view.tabStop), line.size());
  // The indentation is copied as it is, tabs and spaces: a makefile's recipe or tab-indented
  // code goes on at the same depth.
  std::size_t s = 0;
  while (s < line.size() && (line[s] == U' ' || line[s] == U'\t'))
    ++s;
  const std::size_t n = std::min(a, s);
  // A line of nothing but indentation is one the indentation was carried into and left unused:
  // it is emptied rather than kept as trailing blanks, and the indentation goes on below.
  const bool blank = s == line.size();
  const Line first = blank ? Line() : line.slice(0, a);
  const Line next = Line::concat({line.slice(0, n), line.slice(a)});
  doc.splitLine(view.cy, first, {next}, blank ? 0 : a);
  view.place(indexCol(next, static_cast<int>(n), view.tabStop), view.cy + 1);
  keepOutsideCharacters();  // a mark carried down lands on the last blank of the indentation
}

void Editor::splitHere() {
  const Line line = doc.line(view.cy);
  const std::size_t i = indexOf(line, view.cx, view.tabStop);
  doc.splitLine(view.cy, line.slice(0, i), {line.slice(i)}, i);
}

void Editor::backspace() {
  if (view.hasSel()) {
    deleteSel();
    return;
  }
  view.unselect();
  if (view.cx > 0) {
    const Line line = doc.line(view.cy);
    if (lineWidth(line, view.tabStop) < view.cx) {
      view.toColumn(view.cx - 1);
      return;
    }
    // The last code point of the character before the cursor goes, so that a wrong accent typed
    // last is taken back alone; the cursor stays after what is left of that character. A cursor
    // inside a character (a tab, or a wide character scrolled into) takes from that character.
    const auto [i, s] = colIndex(line, view.cx, view.tabStop);
    const std::size_t end =
        s < view.cx ? clusterEnd(line, static_cast<std::size_t>(i)) : static_cast<std::size_t>(i);
    const Line next = Line::concat({line.slice(0, end - 1), line.slice(end)});
    doc.setLine(view.cy, next);
    view.toColumn(indexCol(next, static_cast<int>(end) - 1, view.tabStop));
  } else {
    if (view.cy == 0) return;
    const Line above = doc.line(view.cy - 1);
    const Line joined = Line::concat({above, doc.line(view.cy)});
    doc.joinLines(view.cy - 1, joined);
    // After the old end of the line above, or after the character it ends in when that takes in
    // a mark from the line below.
    view.place(indexCol(joined, static_cast<int>(above.size()), view.tabStop), view.cy - 1);
  }
}

void Editor::del() {
  if (view.hasSel()) {
    deleteSel();
    return;
  }
  view.unselect();
  const Line line = doc.line(view.cy);
  const std::size_t i = indexOf(line, view.cx, view.tabStop);
  if (i < line.size()) {
    doc.setLine(view.cy, Line::concat({line.slice(0, i), line.slice(clusterEnd(line, i))}));
  } else {
    if (view.cy == doc.lines() - 1) return;
    const Line padded = padTo(view.cy, view.cx);
    doc.joinLines(view.cy, Line::concat({padded, doc.line(view.cy + 1)}));
  }
  keepOutsideCharacters();
}

void Editor::cutLine() {
  view.unselect();
  std::u32string text = doc.line(view.cy).runes();
  text.push_back(U'\n');
  setClip(std::move(text), true);
  if (doc.lines() == 1) {
    doc.setLine(0, Line());
    view.toColumn(0);
  } else {
    doc.deleteLines(view.cy, view.cy + 1);
    view.place(0, std::min(view.cy, doc.lines() - 1));
  }
}

void Editor::cutToEnd() {
  view.unselect();
  const Line line = doc.line(view.cy);
  const std::size_t i = indexOf(line, view.cx, view.tabStop);
  setClip(line.runes(i), false);
  doc.setLine(view.cy, line.slice(0, i));
}

void Editor::deleteWordRest() {
  view.unselect();
  const Line line = doc.line(view.cy);
  const std::size_t n = line.size();
  const std::size_t i = indexOf(line, view.cx, view.tabStop);
  std::size_t j = i;
  while (j < n && isWord(line[j]))
    j = clusterEnd(line, j);
  if (j == i && i < n) j = clusterEnd(line, i);
  while (j < n && line[j] == U' ' && atBoundary(line, j + 1))
    ++j;
  doc.setLine(view.cy, Line::concat({line.slice(0, i), line.slice(j)}));
  keepOutsideCharacters();
}

bool Editor::tabChars() const {
  if (doc.tabIndent) return true;
  // make wants its recipes indented with tab characters.
  const std::string base = pathBase(doc.file.name);
  return base == "Makefile" || base == "makefile" || base == "GNUmakefile" ||
         (base.size() > 3 && base.ends_with(".mk"));
}

void Editor::tab() {
  if (view.hasSel()) {
    indent(+1);
    return;
  }
  const int n = tabWidth(view.cx, view.tabStop);
  if (over) {
    // Overtype Tab only moves: the text, and so the modified state, stay as they are. A wide
    // character across the tab stop is passed whole.
    view.toColumn(view.snapAfter(doc, view.cy, view.cx + n));
    return;
  }
  if (tabChars()) return typeRune(U'\t');
  for (int k = 0; k < n; ++k)
    typeRune(U' ');
}

void Editor::indent(int dir) {
  const int t = view.tabStop > 0 ? view.tabStop : 8;
  const bool whole = view.lineSel(doc);
  const bool chars = !whole && view.hasSel();
  const auto [from, to] = whole ? view.selLines(doc) : std::pair{view.cy, view.cy + 1};
  // A selection that takes in the last line by ending at its end ends there again afterwards, so
  // that a repeated Tab or Shift+Tab still takes it in.
  const bool toEnd = whole && view.reachesEnd(doc);
  const Line unit = tabChars() ? Line(std::u32string_view(U"\t")) : spaces(t);
  Line before, after;  // line cy, for moving a selection within it
  int shift = 0;       // code points added (or, when negative, removed) at the start of line cy
  for (int row = from; row < to; ++row) {
    const Line line = doc.line(row);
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
    doc.setLine(row, next);
    if (row == view.cy) {
      before = line;
      after = next;
      shift = added;
    }
  }
  if (chars) {
    // The selected characters stay selected: both ends move with the text they stand on.
    const int oldW = lineWidth(before, view.tabStop), newW = lineWidth(after, view.tabStop);
    auto follow = [&](int col) {
      if (col >= oldW) return std::max(col + newW - oldW, 0);
      const int i = indexOf(before, col, view.tabStop) + shift;
      return indexCol(after, std::max(i, 0), view.tabStop);
    };
    view.select(follow(view.ax), view.ay, follow(view.cx), view.cy);
    return;
  }
  // The cursor moves by a tab stop, but never into a character. Over whole lines it stays, at the
  // start of a tab indentation put under it.
  if (!whole) {
    view.toColumn(view.snap(doc, view.cy, std::max(view.cx + dir * t, 0)));
    return;
  }
  const int end = lineWidth(doc.line(to - 1), view.tabStop);
  if (toEnd && view.ay > view.cy) view.ax = end;
  view.toColumn(toEnd && view.cy > view.ay ? end : view.snap(doc, view.cy, view.cx));
}

void Editor::insertText(std::u32string_view text) {
  const Line line = padTo(view.cy, view.cx);
  const std::size_t i = indexOf(line, view.cx, view.tabStop);
  std::vector<Line> segs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find(U'\n', start);
    const std::u32string_view part = text.substr(
        start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
    // Not a conditional expression: g++ 12 destroys the list's temporaries twice when one of them
    // throws inside one (no memory for a long pasted line), and a paste that runs out of memory
    // must leave the lines sound.
    if (segs.empty()) {
      segs.push_back(Line::concat({line.slice(0, i), Line(part)}));
    } else {
      segs.push_back(Line(part));
    }
    if (nl == std::u32string_view::npos) break;
    start = nl + 1;
  }
  // The cursor goes after the inserted text, and after the character it ends in when that takes
  // in what followed (a pasted letter before a mark).
  const int end = static_cast<int>(segs.back().size());
  segs.back() = Line::concat({segs.back(), line.slice(i)});
  const int w = indexCol(segs.back(), end, view.tabStop);
  const int k = static_cast<int>(segs.size()) - 1;
  doc.splitLine(view.cy, segs[0], std::vector<Line>(segs.begin() + 1, segs.end()), i);
  view.place(w, view.cy + k);
}

}  // namespace editor
