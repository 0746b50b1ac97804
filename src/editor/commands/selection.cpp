// The selection as the editor's commands take it: its text, and deleting it.
#include <algorithm>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

std::string Editor::Selection() const {
  if (!view.hasSel()) return {};
  return base::utf8::encode(view.selText(doc).first);
}

void Editor::deleteSel() {
  if (!view.hasSel()) {
    view.unselect();
    return;
  }
  if (view.lineSel(doc)) {
    const auto [from, to] = view.selLines(doc);
    doc.deleteLines(from, to);
    view.place(0, std::min(from, doc.lines() - 1));
  } else {
    const Line line = doc.line(view.cy);
    const auto [a, e] = view.selCols();
    const std::size_t i = colIndex(line, a, view.tabStop).first;
    const std::size_t j = colIndex(line, e, view.tabStop).first;
    const Line next = Line::concat({line.slice(0, i), line.slice(j)});
    doc.setLine(view.cy, next);
    // Where the selection began, or after the character there when it takes in a mark that
    // followed the selection.
    view.place(std::max(a, indexCol(next, static_cast<int>(i), view.tabStop)), view.cy);
  }
}

}  // namespace editor
