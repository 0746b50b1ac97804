// Undo and redo. One event of the main loop is one step; runs of typing, Backspace or Delete at
// one spot join into steps of at most 40 events. A snapshot holds the list of line references,
// never the text: lines are values, so the snapshot stays valid however the document changes.
#include "editor/editor.h"

namespace editor {

namespace {

constexpr int maxRun = 40;
// The snapshots in the undo list hold at most this many lines together; the newest step is
// always kept, whatever its size.
constexpr std::int64_t lineBudget = 0x100000;

}  // namespace

snapshot Editor::takeSnapshot() const {
  return {buf->lines(), cx, cy, top, left, undo.state};
}

std::string Editor::undoKind(const screen::Event& ev) {
  if (ev.Key == screen::KeyRune && !(ev.Mod & (screen::ModCtrl | screen::ModAlt))) return "type";
  if (ev.Key == screen::KeyBackspace && ev.Mod == 0) return "backspace";
  if (ev.Key == screen::KeyDel && ev.Mod == 0) return "delete";
  return "";
}

void Editor::recordUndo(const snapshot& before, const screen::Event& ev) {
  const std::string k = undoKind(ev);
  const bool join = !k.empty() && k == undo.kind && before.cx == undo.endX &&
                    before.cy == undo.endY && undo.run < maxRun && !undo.undo.empty();
  undo.redo.clear();
  ++undo.next;
  undo.state = undo.next;
  if (join) {
    ++undo.run;
  } else {
    undo.run = 1;
    undo.undo.push_back(before);
    undo.lines += static_cast<std::int64_t>(before.lines.size());
    std::size_t drop = 0;
    while (undo.lines > lineBudget && undo.undo.size() - drop >= 2) {
      undo.lines -= static_cast<std::int64_t>(undo.undo[drop].lines.size());
      ++drop;
    }
    if (drop) undo.undo.erase(undo.undo.begin(), undo.undo.begin() + drop);
  }
  undo.kind = k;
  undo.endX = cx;
  undo.endY = cy;
}

void Editor::Undo() {
  if (undo.undo.empty()) return;
  undo.redo.push_back(takeSnapshot());
  snapshot s = std::move(undo.undo.back());
  undo.undo.pop_back();
  undo.lines -= static_cast<std::int64_t>(s.lines.size());
  undone = true;
  restore(s);
}

void Editor::Redo() {
  if (undo.redo.empty()) return;
  undo.undo.push_back(takeSnapshot());
  undo.lines += static_cast<std::int64_t>(undo.undo.back().lines.size());
  snapshot s = std::move(undo.redo.back());
  undo.redo.pop_back();
  undone = true;
  restore(s);
}

void Editor::restore(const snapshot& s) {
  buf->setLines(s.lines);
  cx = s.cx;
  cy = s.cy;
  top = s.top;
  left = s.left;
  want = cx;
  sel = false;
  prefix = 0;
  undo.state = s.id;
  dirty = undo.state != undo.clean;
  undo.kind.clear();
  show();
}

void Editor::resetUndo() {
  undo.undo.clear();
  undo.redo.clear();
  undo.lines = 0;
  undo.kind.clear();
  undo.endX = undo.endY = 0;
  undo.run = 0;
  ++undo.next;
  undo.state = undo.clean = undo.next;
}

void Editor::markClean() {
  undo.clean = undo.state;
  undo.kind.clear();
  dirty = false;
}

}  // namespace editor
