// A document that comes as bytes rather than from a file, such as the text piped to "edit -".
#include "editor/editor.h"
#include "editor/files/recovery_copy.h"

namespace editor {

void Editor::OpenText(std::string bytes) {
  decoded d = decodeFile(std::move(bytes));
  const bool empty = d.text.empty();
  SetText(std::move(d.text));
  doc.file.fmt = d.fmt;
  doc.file.name.clear();
  doc.disk.reset();
  // No undo state is the clean one: the text stays modified, even after undoing back to it, until
  // a save writes it somewhere. Nothing at all is nothing to lose.
  if (empty) return;
  doc.undo.clean = 0;
  doc.dirty = true;
}

}  // namespace editor
