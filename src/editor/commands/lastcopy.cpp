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
  // The text the record was taken from, to tell whether a new record would say anything new.
  std::weak_ptr<const Buffer> buf;
  std::uint64_t rev = 0;
};

namespace {

// Whether the changes are not yet all in a copy written by the editor itself; name is the copy's
// (an untitled document's too).
bool needsCopy(const Document& doc, const std::string& name) {
  return doc.dirty && !name.empty() && doc.rec.state != doc.undo.state;
}

}  // namespace

void Editor::publish() {
  auto p = std::make_shared<published>();
  p->modified = doc.dirty;
  p->name = doc.dirty ? copyName() : doc.file.name;
  p->arg = RecoverArg();
  p->store = recoveryStore();
  p->needsCopy = needsCopy(doc, p->name);
  if (p->needsCopy) {
    p->lines = doc.buf->lines();
    p->fmt = doc.file.fmt;
  }
  p->buf = doc.buf;
  p->rev = doc.buf->rev;
  std::lock_guard lk(handledMu);
  handled = std::move(p);
}

void Editor::publishChanges() {
  // Only this thread writes the record, so it reads it here without the lock. Most keys change
  // nothing the record holds but the text, and moving the cursor not even that.
  const published* p = handled.get();
  const std::string name = doc.dirty ? copyName() : doc.file.name;
  const bool copy = needsCopy(doc, name);
  if (p && p->modified == doc.dirty && p->name == name && p->store == recoveryStore() &&
      p->needsCopy == copy &&
      (!copy || (p->fmt == doc.file.fmt && p->rev == doc.buf->rev &&
                 p->buf.lock().get() == doc.buf.get()))) {
    return;
  }
  publish();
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
