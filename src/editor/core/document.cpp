// The document's text as a whole: a new one, the edits of its lines, and what its lines say about
// how it is indented.
#include "editor/core/document.h"

#include <algorithm>
#include <utility>

namespace editor {

Document::Document() : buf(Buffer::newBuffer("")) {}

void Document::load(std::string text) {
  forgetEdits();
  buf = Buffer::newBuffer(std::move(text));
  tabIndent = indentsWithTabs(*buf);
  dirty = false;
  resetUndo();
}

namespace {

bool endsInCR(const Line& l) {
  return !l.empty() && l[l.size() - 1] == U'\r';
}

Line withCR(const Line& l) {
  return Line::concat({l, Line(std::u32string_view(U"\r"))});
}

Line withoutCR(const Line& l) {
  return endsInCR(l) ? l.slice(0, l.size() - 1) : l;
}

}  // namespace

// Only a CR with a line feed after it is part of a line ending: the last line has one only when
// the file ends with a line end. A CR anywhere else is a character of the text.
bool Document::heldCR(int row, const Line& stored) const {
  return file.fmt.mixed && endsInCR(stored) && (row + 1 < lines() || file.fmt.finalNL);
}

Line Document::textOf(int row, const Line& stored) const {
  return heldCR(row, stored) ? withoutCR(stored) : stored;
}

Line Document::endedAsMost(const Line& l) const {
  return file.fmt.mostCRLF ? withCR(l) : l;
}

void Document::forgetEdits() {
  edits.list.clear();
  edits.known = false;
}

void Document::noteEdit(lineEdit e) {
  // Edits come a few to an event; a long run of them (work that was not an event's) is no list
  // worth keeping.
  if (!edits.known) return;
  if (edits.list.size() >= 4096) return forgetEdits();
  edits.list.push_back(std::move(e));
}

void Document::setLine(int row, Line l) {
  if (heldCR(row, buf->Line(row))) l = withCR(l);
  buf->setLine(row, std::move(l));
  dirty = true;
}

void Document::insertLines(int row, std::vector<Line> ls) {
  if (!ls.empty()) {
    noteEdit({.kind = lineEdit::insert,
              .row = std::clamp(row, 0, lines()),
              .count = static_cast<int>(ls.size())});
  }
  if (!file.fmt.mixed || ls.empty()) {
    buf->insertLines(row, std::move(ls));
    dirty = true;
    return;
  }
  row = std::clamp(row, 0, lines());
  for (Line& l : ls)
    l = endedAsMost(l);
  // After the last line, when the file has no final line end: the new last line has none, and
  // the line that was last gets one.
  const bool atEnd = row == lines() && !file.fmt.finalNL;
  if (atEnd) ls.back() = withoutCR(ls.back());
  buf->insertLines(row, std::move(ls));
  if (atEnd && row > 0) buf->setLine(row - 1, endedAsMost(buf->Line(row - 1)));
  dirty = true;
}

void Document::deleteLines(int from, int to) {
  const bool atEnd = file.fmt.mixed && !file.fmt.finalNL && from > 0 && to >= lines();
  const int n = lines();
  from = std::clamp(from, 0, n);
  to = std::clamp(to, from, n);
  if (to > from) noteEdit({.kind = lineEdit::erase, .row = from, .count = to - from});
  // All of them deleted: the empty line left in their place is a new one.
  if (to - from == n) noteEdit({.kind = lineEdit::insert, .row = 0, .count = 1});
  buf->deleteLines(from, to);
  // The line before them is the last now, with no line end after it: its CR would be text.
  if (atEnd && endsInCR(buf->Line(from - 1))) {
    buf->setLine(from - 1, withoutCR(buf->Line(from - 1)));
  }
  dirty = true;
}

void Document::splitLine(int row, Line first, std::vector<Line> rest, std::size_t keep) {
  if (rest.empty()) return setLine(row, std::move(first));
  noteEdit({.kind = lineEdit::split,
            .row = row,
            .count = static_cast<int>(rest.size()),
            .was = line(row),
            .keep = keep,
            .first = first,
            .last = rest.back()});
  if (!file.fmt.mixed) {
    buf->setLine(row, std::move(first));
    buf->insertLines(row + 1, std::move(rest));
    dirty = true;
    return;
  }
  const bool cr = heldCR(row, buf->Line(row));
  buf->setLine(row, endedAsMost(first));
  for (std::size_t k = 0; k + 1 < rest.size(); ++k)
    rest[k] = endedAsMost(rest[k]);
  if (cr) rest.back() = withCR(rest.back());
  buf->insertLines(row + 1, std::move(rest));
  dirty = true;
}

void Document::joinLines(int row, Line joined) {
  noteEdit({.kind = lineEdit::join, .row = row, .was = line(row + 1), .last = joined});
  if (file.fmt.mixed && heldCR(row + 1, buf->Line(row + 1))) joined = withCR(joined);
  buf->setLine(row, std::move(joined));
  buf->deleteLines(row + 1, row + 2);
  dirty = true;
}

bool Document::indentsWithTabs(const Buffer& b) {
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

}  // namespace editor
