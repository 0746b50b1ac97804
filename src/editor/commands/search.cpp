// Find Next, Find Previous and Replace All as commands: the search text taken from the cursor when
// no dialog gave one, the match selected, and a word to the user when there is none.
#include "editor/core/search.h"
#include "editor/editor.h"
#include "editor/progress.h"

namespace editor {

bool Editor::findNext() {
  // A regular expression may take long over a large document: Esc stops it, as it stops
  // Replace All. A plain text is found at the speed of memory and asks for nothing.
  progress shown(*this, "Searching", static_cast<std::size_t>(doc.lines()), true);
  auto h = search(doc, view, find, true, [&](std::size_t done) { return shown.stepSlow(done); });
  if (!h) {
    searchError(h.error());
    return false;
  }
  if (shown.stopped()) {
    ui.message = "Search cancelled";
    return false;
  }
  if (!h->found) {
    tell("Match not found");
    return false;
  }
  selectMatch(view, doc, *h);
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
  progress shown(*this, "Searching", static_cast<std::size_t>(doc.lines()), true);
  auto h = searchPrev(doc, view, find, [&](std::size_t done) { return shown.stepSlow(done); });
  if (!h) {
    searchError(h.error());
    return;
  }
  if (shown.stopped()) {
    ui.message = "Search cancelled";
    return;
  }
  if (!h->found) {
    tell("Match not found");
    return;
  }
  selectMatch(view, doc, *h);
}

base::Result<long> Editor::changeAll(bool* stopped) {
  if (stopped) *stopped = false;
  if (find.what.empty()) return 0;
  // Esc stops the walk; what was changed before it stays, one undo step as the whole would be.
  // A pattern's lines take uneven time, so its walk looks at the clock at every line.
  progress shown(*this, "Replacing", static_cast<std::size_t>(doc.lines()), true);
  const auto count = replaceAll(doc, find, [&](std::size_t row) {
    return find.regex ? shown.stepSlow(row) : shown.step(row);
  });
  if (!count) return count;
  if (*count > 0) {
    view.unselect();
    view.cx = view.snap(doc, view.cy, view.cx);
  }
  if (shown.stopped()) {
    if (stopped) *stopped = true;
    ui.message = *count > 0
                     ? "Cancelled: " + std::to_string(*count) + " replaced, Undo takes them back"
                     : "Cancelled: nothing replaced";
  }
  return count;
}

}  // namespace editor
