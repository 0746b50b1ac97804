// The last word on unsaved changes when the editor's thread cannot give it: a termination request
// may come while that thread is blocked in a file operation (a slow or hung file system), and the
// process must still end, with the changes in a recovery copy. So after every event the editor
// leaves a record of the document as it then stood (a snapshot of its lines, which shares them),
// and the termination watcher writes the copy from that record on its own thread.
#include <new>

#include "editor/editor.h"
#include "editor/files/linewriter.h"

namespace editor {

struct published {
  RecoveryStore* store = nullptr;
  std::string name;  // the copy's
  std::string arg;   // what /RECOVER takes to get it back
  LineList lines;
  format fmt;
  bool modified = false;
  bool needsCopy = false;  // the changes are not yet all in a copy written by the editor itself
};

void Editor::publish() {
  auto p = std::make_shared<published>();
  p->modified = doc.dirty;
  p->name = doc.dirty ? copyName() : doc.file.name;
  p->arg = RecoverArg();
  p->store = recoveryStore();
  p->needsCopy = doc.dirty && !p->name.empty() && doc.rec.state != doc.undo.state;
  if (p->needsCopy) {
    p->lines = doc.buf->lines();
    p->fmt = doc.file.fmt;
  }
  std::lock_guard lk(handledMu);
  handled = std::move(p);
}

Editor::lastCopy Editor::LastCopy() {
  std::shared_ptr<published> p;
  {
    std::lock_guard lk(handledMu);
    p = handled;
  }
  lastCopy out;
  if (!p) return out;
  out.modified = p->modified;
  out.name = p->arg;
  if (!p->needsCopy || !p->store) return out;
  try {
    // Streamed from the lines: a gigabyte's document is not joined into a second gigabyte at the
    // moment the process is asked to end.
    if (auto* stream = dynamic_cast<StreamWriter*>(p->store)) {
      out.copied = stream->SaveRecoveryFrom(p->name, linesSource(p->lines, p->fmt));
    } else {
      out.copied = p->store->SaveRecovery(p->name, fileBytes(p->lines.joined(), p->fmt));
    }
  } catch (const std::bad_alloc&) {
    out.copied =
        base::fail("not enough memory for a copy of " + (p->arg.empty() ? p->name : p->arg));
  }
  return out;
}

}  // namespace editor
