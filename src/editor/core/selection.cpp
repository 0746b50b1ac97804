// The selection: a run of characters within one line, or whole lines as soon as it spans lines.
// Its one end is the anchor (ax, ay), the other the cursor.
#include <algorithm>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

// A selection whose anchor and cursor coincide is empty and counts as none, even while sel is set.
bool Editor::hasSel() const {
  return sel && (ax != cx || ay != cy);
}

// The flag all is not enough: the ends are compared again, so a cursor moved off the document's
// end makes this false. A one-line document never qualifies and stays a character selection.
bool Editor::allSel() const {
  const int last = buf->Lines() - 1;
  return all && sel && last >= 1 && ax == 0 && ay == 0 && cy == last &&
         cx == lineWidth(buf->Line(last), tabStop);
}

bool Editor::lineSel() const {
  return hasSel() && (ay != cy || allSel());
}

std::pair<int, int> Editor::selLines() const {
  if (allSel()) return {0, buf->Lines()};
  return {std::min(ay, cy), std::max(ay, cy)};
}

std::pair<int, int> Editor::selCols() const {
  return {std::min(ax, cx), std::max(ax, cx)};
}

void Editor::selectAll() {
  sel = true;
  ax = ay = 0;
  cy = buf->Lines() - 1;
  cx = want = lineWidth(buf->Line(cy), tabStop);
  all = true;
  show();
}

std::pair<std::u32string, bool> Editor::selText() const {
  if (lineSel()) {
    const auto [from, to] = selLines();
    std::u32string out;
    buf->lines().each(from, to, [&](std::size_t, const Line& l) {
      out += l.runes();
      out.push_back(U'\n');
    });
    return {std::move(out), true};
  }
  const Line line = buf->Line(cy);
  const auto [a, b] = selCols();
  // A column inside a tab maps to the tab's own index, so a selection ending there leaves the tab
  // out; columns past the line's end map to its length.
  return {line.runes(colIndex(line, a, tabStop).first, colIndex(line, b, tabStop).first), false};
}

std::string Editor::Selection() const {
  if (!hasSel()) return {};
  return base::utf8::encode(selText().first);
}

void Editor::deleteSel() {
  if (!hasSel()) {
    sel = false;
    return;
  }
  if (lineSel()) {
    // The range must be taken before deleteLines, since allSel reads the buffer's line count and
    // last line.
    const auto [from, to] = selLines();
    buf->deleteLines(from, to);
    cy = std::min(from, buf->Lines() - 1);
    cx = 0;
  } else {
    const Line line = buf->Line(cy);
    const auto [a, b] = selCols();
    const std::size_t i = colIndex(line, a, tabStop).first;
    const std::size_t j = colIndex(line, b, tabStop).first;
    buf->setLine(cy, Line::concat({line.slice(0, i), line.slice(j)}));
    cx = std::min(ax, cx);
  }
  sel = false;
  dirty = true;
  want = cx;
}

}  // namespace editor
