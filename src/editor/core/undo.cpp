// Undo and redo. One event of the main loop is one step; runs of typing, Backspace or Delete at
// one spot join into steps of at most 40 events. A snapshot holds the list of line references,
// never the text: lines are values, so the snapshot stays valid however the document changes.
#include <algorithm>

#include "editor/core/document.h"
#include "editor/core/view.h"

namespace editor {

namespace {

constexpr int maxRun = 40;
// Snapshots share every unchanged line and most of the line tree with the document, so a step is
// counted by what it alone keeps: the lines the change took out of the document, and the part of
// the line tree that the change copied (a leaf of up to 1024 six-byte slots, and the inner nodes
// above it). A large document thus keeps as deep a history as a small one.
std::int64_t pathBytes(std::int64_t lines) {
  return 6 * std::min<std::int64_t>(lines, 1024) + 1024;
}

}  // namespace

snapshot Document::take(const View& v) const {
  // When lines wrap nothing scrolls sideways, and the column kept is where the top row begins.
  return {buf->lines(), v.cx, v.cy, v.top, v.wrap ? v.topCol : v.left, undo.state, buf->dropped, 0};
}

void Document::record(const snapshot& before, undoRun k, const View& v) {
  const bool join = k != undoRun::none && k == undo.kind && before.cx == undo.endX &&
                    before.cy == undo.endY && undo.run < maxRun && !undo.undo.empty();
  undo.redo.clear();
  ++undo.next;
  undo.state = undo.next;
  const auto gone = static_cast<std::int64_t>(buf->dropped - before.dropped);
  if (join) {
    ++undo.run;
    undo.undo.back().bytes += gone;
    undo.bytes += gone;
  } else {
    undo.run = 1;
    undo.undo.push_back(before);
    undo.undo.back().bytes = gone + pathBytes(static_cast<std::int64_t>(before.lines.size()));
    undo.bytes += undo.undo.back().bytes;
    undo.lines += static_cast<std::int64_t>(before.lines.size());
    std::size_t drop = 0;
    while (undo.bytes > undo.budget && undo.undo.size() - drop >= 2) {
      undo.lines -= static_cast<std::int64_t>(undo.undo[drop].lines.size());
      undo.bytes -= undo.undo[drop].bytes;
      ++drop;
    }
    if (drop) undo.undo.erase(undo.undo.begin(), undo.undo.begin() + drop);
  }
  undo.kind = k;
  undo.endX = v.cx;
  undo.endY = v.cy;
}

bool Document::undoStep(View& v) {
  if (undo.undo.empty()) return false;
  snapshot s = std::move(undo.undo.back());
  undo.undo.pop_back();
  undo.lines -= static_cast<std::int64_t>(s.lines.size());
  undo.bytes -= s.bytes;
  // The state undone holds about what the step held: the same lines differ.
  undo.redo.push_back(take(v));
  undo.redo.back().bytes = s.bytes;
  restore(s, v);
  return true;
}

bool Document::redoStep(View& v) {
  if (undo.redo.empty()) return false;
  snapshot s = std::move(undo.redo.back());
  undo.redo.pop_back();
  undo.undo.push_back(take(v));
  undo.undo.back().bytes = s.bytes;
  undo.lines += static_cast<std::int64_t>(undo.undo.back().lines.size());
  undo.bytes += s.bytes;
  restore(s, v);
  return true;
}

void Document::restore(const snapshot& s, View& v) {
  forgetEdits();
  buf->setLines(s.lines);
  v.place(s.cx, s.cy);
  v.scrollTo(s.top, s.left);
  undo.state = s.id;
  dirty = undo.state != undo.clean;
  undo.kind = undoRun::none;
  v.show(*this);
}

void Document::resetUndo() {
  undo.undo.clear();
  undo.redo.clear();
  undo.lines = 0;
  undo.bytes = 0;
  undo.kind = undoRun::none;
  undo.endX = undo.endY = 0;
  undo.run = 0;
  ++undo.next;
  undo.state = undo.clean = undo.next;
}

void Document::markClean() {
  undo.clean = undo.state;
  undo.kind = undoRun::none;
  dirty = false;
}

void Document::markChanged() {
  undo.state = ++undo.next;
  dirty = true;
}

}  // namespace editor
