// Bookmarks that follow their text. After an event that changed the lines, whatever changed
// them (typing, Enter, a paste of many lines, Replace All, Undo), each bookmark goes where its
// character went: down or up with the lines inserted or deleted above it, along its line with
// the text inserted or deleted before it, to the next line when Enter breaks its line before it,
// and onto the line above when Backspace joins its line to that one. A bookmark whose line was
// deleted is cleared; an Undo that brings the line back does not bring the bookmark back, as
// bookmarks are no part of the undo history.
//
// The edits of the event say where lines went (Document::edits); lines changed in place, and the
// lists that Undo and Redo put back whole, are compared with what they were.
#include <algorithm>
#include <array>

#include "editor/core/text.h"
#include "editor/core/view.h"

namespace editor {

namespace {

// Where a bookmark stands in the text of its line: at a code point, or at the line's end and
// `past` columns beyond it.
struct spot {
  std::size_t i = 0;
  int past = 0;
};

spot spotOf(const Line& line, int x, int tabStop) {
  const int w = lineWidth(line, tabStop);
  if (x >= w) return {line.size(), x - w};
  return {static_cast<std::size_t>(colIndex(line, x, tabStop).first), 0};
}

// The line up to the bookmark, the character at it included, begins `now` as it began `was`.
bool inHead(const Line& was, const Line::Edges& e, std::size_t i) {
  return i < e.prefix || (i == was.size() && e.prefix == was.size());
}

// The rest of the line from the bookmark on ends `now`. The edges are found by the pieces that
// the two lines share; where the start they share hides the end (a line joined to one that begins
// alike), the ends are compared.
bool inTail(const Line& was, const Line& now, const Line::Edges& e, std::size_t i) {
  const std::size_t tail = was.size() - i;
  if (tail <= e.suffix) return true;
  return tail <= now.size() && was.slice(i) == now.slice(now.size() - tail);
}

// followByDiff follows the bookmarks from what changed between the two lists alone, as after Undo
// and Redo: lines are told apart by what they hold, so of two equal lines side by side, deleting
// either leaves a bookmark on the one that stays, and a line replaced by one that ends alike may
// keep a bookmark near its end.
void followByDiff(std::array<mark, 4>& marks, const Document& d, const LineList& before,
                  int tabStop) {
  const LineList& lines = d.buf->lines();
  const LineList::change span = lines.changedSpan(before);
  if (span.from == span.to && span.beforeFrom == span.beforeTo) return;
  // One place changed, as an edit changes it; or lines that changed in number at places apart,
  // which only a finer look tells apart from the lines between them.
  const bool apart = span.to - span.from != span.beforeTo - span.beforeFrom &&
                     std::max(span.to - span.from, span.beforeTo - span.beforeFrom) > 4096;
  const std::vector<LineList::change> changes =
      apart ? lines.changesSince(before) : std::vector<LineList::change>{span};
  for (mark& m : marks) {
    if (!m.set) continue;
    long shift = 0;  // lines gained above the bookmark by the changes before it
    bool moved = false;
    for (const LineList::change& c : changes) {
      const int from = static_cast<int>(c.from), to = static_cast<int>(c.to);
      const int was = static_cast<int>(c.beforeFrom), wasTo = static_cast<int>(c.beforeTo);
      if (m.y < was) break;
      if (m.y >= wasTo) {
        shift += (to - from) - (wasTo - was);
        continue;
      }
      // The bookmark's line is among those that changed.
      const Line old = d.textOf(m.y, before[static_cast<std::size_t>(m.y)]);
      const spot s = spotOf(old, m.x, tabStop);
      auto put = [&](int row, std::size_t i) {
        m = {true, indexCol(d.line(row), static_cast<int>(i), tabStop) + s.past, row};
        moved = true;
      };
      const int k = m.y - was;
      if (to - from == wasTo - was) {
        // As many lines as before: each is the line that stood in its place, changed.
        const int row = from + k;
        const Line now = d.line(row);
        const Line::Edges e = Line::commonEdges(old, now);
        if (inHead(old, e, s.i)) {
          put(row, s.i);
        } else if (s.i >= e.prefix && old.size() - s.i <= e.suffix) {
          put(row, now.size() - (old.size() - s.i));
        } else {
          m.y = row;  // its character itself changed: the column stays
          moved = true;
        }
        break;
      }
      // Lines were broken or joined: the first line keeps its start, the last its end.
      if (to > from && k == 0) {
        if (const Line now = d.line(from); inHead(old, Line::commonEdges(old, now), s.i)) {
          put(from, s.i);
          break;
        }
      }
      if (to > from && m.y == wasTo - 1) {
        if (const Line now = d.line(to - 1); inTail(old, now, Line::commonEdges(old, now), s.i)) {
          put(to - 1, now.size() - (old.size() - s.i));
          break;
        }
      }
      m = {};  // its line is gone
      moved = true;
      break;
    }
    if (!moved) m.y += static_cast<int>(shift);
  }
}

// A bookmark on its way through the edits of an event: its line, and its place in that line's
// text as it stood when last looked at.
struct tracked {
  bool set = false;
  int y = 0;
  Line text;
  spot s;
  // rebase finds the place again in `now`, a later text of the same line: where the start or the
  // end they share holds it; else, its character being the one that changed, at the same place.
  void rebase(const Line& now) {
    const Line::Edges e = Line::commonEdges(text, now);
    if (inHead(text, e, s.i)) {
      // The same code point.
    } else if (s.i >= e.prefix && text.size() - s.i <= e.suffix) {
      s.i = now.size() - (text.size() - s.i);
    } else {
      s.i = std::min(s.i, now.size());
    }
    text = now;
  }
};

// countAfter is how many lines the edits leave, or -1 when that is not what the document has:
// then something changed the lines that the list does not tell of.
long countAfter(const std::vector<lineEdit>& edits, long lines) {
  for (const lineEdit& e : edits) {
    switch (e.kind) {
      case lineEdit::insert:
      case lineEdit::split:
        lines += e.count;
        break;
      case lineEdit::erase:
        lines -= e.count;
        break;
      case lineEdit::join:
        lines -= 1;
        break;
    }
  }
  return lines;
}

// followByEdits follows the bookmarks through the edits as they were made, so a bookmark whose
// line was deleted is cleared whatever took the line's place.
void followByEdits(std::array<mark, 4>& marks, const Document& d, const LineList& before,
                   int tabStop) {
  std::array<tracked, 4> t;
  for (std::size_t n = 0; n < marks.size(); ++n) {
    if (!marks[n].set) continue;
    const int y = marks[n].y;
    const Line text = d.textOf(y, before[static_cast<std::size_t>(y)]);
    t[n] = {true, y, text, spotOf(text, marks[n].x, tabStop)};
  }
  for (const lineEdit& e : d.edits.list) {
    for (tracked& m : t) {
      if (!m.set) continue;
      switch (e.kind) {
        case lineEdit::insert:
          if (m.y >= e.row) m.y += e.count;
          break;
        case lineEdit::erase:
          if (m.y >= e.row + e.count) {
            m.y -= e.count;
          } else if (m.y >= e.row) {
            m.set = false;
          }
          break;
        case lineEdit::split:
          if (m.y > e.row) {
            m.y += e.count;
          } else if (m.y == e.row) {
            m.rebase(e.was);
            if (m.s.i < e.keep || (m.s.i == e.was.size() && e.keep == e.was.size())) {
              m.text = e.first;
            } else {
              m.y += e.count;
              m.s.i = e.last.size() - (e.was.size() - m.s.i);
              m.text = e.last;
            }
          }
          break;
        case lineEdit::join:
          if (m.y > e.row + 1) {
            m.y -= 1;
          } else if (m.y == e.row + 1) {
            m.rebase(e.was);
            m.y = e.row;
            m.s.i += e.last.size() - e.was.size();
            m.text = e.last;
          }
          break;
      }
    }
  }
  for (std::size_t n = 0; n < marks.size(); ++n) {
    tracked& m = t[n];
    if (!marks[n].set) continue;
    if (!m.set) {
      marks[n] = {};
      continue;
    }
    const Line now = d.line(m.y);
    m.rebase(now);
    marks[n] = {true, indexCol(now, static_cast<int>(m.s.i), tabStop) + m.s.past, m.y};
  }
}

}  // namespace

void View::followMarks(const Document& d, const LineList& before) {
  if (std::none_of(marks.begin(), marks.end(), [](const mark& m) { return m.set; })) return;
  const bool told = d.edits.known && countAfter(d.edits.list, static_cast<long>(before.size())) ==
                                         static_cast<long>(d.lines());
  if (told) {
    followByEdits(marks, d, before, tabStop);
  } else {
    followByDiff(marks, d, before, tabStop);
  }
}

}  // namespace editor
