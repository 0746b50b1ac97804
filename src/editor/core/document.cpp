// The document's text as a whole: a new one, the edits of its lines, and what its lines say about
// how it is indented.
#include "editor/core/document.h"

#include <algorithm>
#include <utility>

namespace editor {

Document::Document() : buf(Buffer::newBuffer("")) {}

void Document::load(std::string text) {
  buf = Buffer::newBuffer(std::move(text));
  tabIndent = indentsWithTabs(*buf);
  dirty = false;
  resetUndo();
}

void Document::setLine(int row, Line l) {
  buf->setLine(row, std::move(l));
  dirty = true;
}

void Document::insertLines(int row, std::vector<Line> ls) {
  buf->insertLines(row, std::move(ls));
  dirty = true;
}

void Document::deleteLines(int from, int to) {
  buf->deleteLines(from, to);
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
