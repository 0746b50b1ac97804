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
  Buffer& b = *doc.buf;
  if (view.lineSel(doc)) {
    const auto [from, to] = view.selLines(doc);
    b.deleteLines(from, to);
    view.cy = std::min(from, b.Lines() - 1);
    view.cx = 0;
  } else {
    const Line line = b.Line(view.cy);
    const auto [a, e] = view.selCols();
    const std::size_t i = colIndex(line, a, view.tabStop).first;
    const std::size_t j = colIndex(line, e, view.tabStop).first;
    b.setLine(view.cy, Line::concat({line.slice(0, i), line.slice(j)}));
    view.cx = std::min(view.ax, view.cx);
  }
  view.unselect();
  doc.dirty = true;
  view.want = view.cx;
}

}  // namespace editor
