// Undo and redo as the event loop and the keys use them: which events join one step, and the
// state the editor drops when it steps back. The history itself is the document's (core/undo.cpp).
#include "editor/editor.h"

namespace editor {

undoRun Editor::undoKind(const screen::Event& ev) {
  if (ev.Key == screen::KeyRune && !(ev.Mod & (screen::ModCtrl | screen::ModAlt))) {
    return undoRun::typing;
  }
  if (ev.Key == screen::KeyBackspace && ev.Mod == 0) return undoRun::backspace;
  if (ev.Key == screen::KeyDel && ev.Mod == 0) return undoRun::del;
  return undoRun::none;
}

void Editor::recordUndo(const snapshot& before, const screen::Event& ev) {
  doc.record(before, undoKind(ev), view);
}

void Editor::Undo() {
  if (!doc.undoStep(view)) return;
  undone = true;
  prefix = 0;
}

void Editor::Redo() {
  if (!doc.redoStep(view)) return;
  undone = true;
  prefix = 0;
}

}  // namespace editor
