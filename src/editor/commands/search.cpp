// Find Next, Find Previous and Replace All as commands: the search text taken from the cursor when
// no dialog gave one, the match selected, and a word to the user when there is none.
#include "editor/core/search.h"
#include "editor/editor.h"
#include "editor/progress.h"

namespace editor {

bool Editor::findNext() {
  const matchPos h = search(doc, view, find, true);
  if (!h.found) {
    tell("Match not found");
    return false;
  }
  selectMatch(view, doc, find, h.line, h.index);
  return true;
}

// takeWord gives Find Next and Find Previous a search text when no dialog has set one: the word
// at the cursor. False when there is none.
bool Editor::takeWord() {
  if (find.used) return true;
  std::string w = wordAt(doc, view);
  if (w.empty()) return false;
  find.what = std::move(w);
  find.used = true;
  return true;
}

void Editor::repeatFind() {
  if (takeWord()) findNext();
}

void Editor::findPrevious() {
  if (!takeWord()) return;
  const matchPos h = searchPrev(doc, view, find);
  if (!h.found) {
    tell("Match not found");
    return;
  }
  selectMatch(view, doc, find, h.line, h.index);
}

long Editor::changeAll(bool* stopped) {
  if (stopped) *stopped = false;
  if (find.what.empty()) return 0;
  // Esc stops the walk; what was changed before it stays, one undo step as the whole would be.
  progress shown(*this, "Replacing", static_cast<std::size_t>(doc.lines()), true);
  const long count = replaceAll(doc, find, [&](std::size_t row) { return shown.step(row); });
  if (count > 0) {
    view.unselect();
    view.cx = view.snap(doc, view.cy, view.cx);
  }
  if (shown.stopped()) {
    if (stopped) *stopped = true;
    ui.message = count > 0
                     ? "Cancelled: " + std::to_string(count) + " replaced, Undo takes them back"
                     : "Cancelled: nothing replaced";
  }
  return count;
}

}  // namespace editor
