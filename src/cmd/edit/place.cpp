// Opening at a place: +LINE:COL, as tools such as less ask for it.
#include <algorithm>

#include "cmd/edit/cli.h"
#include "editor/core/text.h"

namespace shell {

void place(editor::Editor& ed, int line, int col) {
  // The window's real size first, so that the line is shown where it is meant to be.
  ed.layout();
  const int y = std::clamp(line - 1, 0, ed.doc.lines() - 1);
  const int end = editor::lineWidth(ed.doc.line(y), ed.view.tabStop);
  const int x = ed.view.snap(ed.doc, y, std::clamp(col - 1, 0, end));
  ed.view.jump(ed.doc, x, y, false);
  // The line comes with what stands around it, rather than on the window's last row.
  const int top = std::clamp(y - ed.view.winH / 2, 0, std::max(0, ed.doc.lines() - ed.view.winH));
  ed.view.scrollTo(std::min(top, y), ed.view.left);
  // Wrapped, the line's rows may not all fit: the cursor's is the one to show.
  ed.view.show(ed.doc);
}

}  // namespace shell
