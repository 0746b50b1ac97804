// The recovery copy of unsaved changes: while a named document has changes that are not saved, a
// copy of what a save would write is kept in the recovery store, at most once a second while
// editing and once more when the editor ends in any way but a normal exit. When the same file is
// opened again, the copy is offered back.
//
// Joining and writing a document of hundreds of megabytes takes most of a second; done on the
// editor's thread once a second, it would leave typing in such a file stalled half the time. So a
// large document's copy is made from a snapshot of its lines (which shares them and costs
// nothing) on a thread of its own, while editing goes on. Only one copy is under way at a time;
// everything that removes copies or starts over waits for it first, and so does the last copy at
// an abnormal end, which is always written before the editor returns.
//
// Even in the background, rewriting a copy of hundreds of megabytes every second while the user
// types a few characters costs the disk what the whole file costs. So where the store can keep a
// journal, a large document's copy is a base written once and then only the lines that changed
// since the last copy, found by comparing the two snapshots of the lines (journal.h); in a long
// line, only the characters that changed. When the journal has grown past a share of the base, or
// holds many records, the next copy is a new base.
#include <chrono>

#include "editor/editor.h"
#include "editor/files/recovery_copy.h"
#include "editor/files/wording.h"

namespace editor {

RecoveryStore* Editor::recoveryStore() const {
  return dynamic_cast<RecoveryStore*>(files);
}

bool Editor::copyPending() const {
  return recoveryStore() && !doc.file.name.empty() && doc.dirty &&
         doc.undo.state != doc.rec.state && !doc.rec.offered;
}

std::optional<std::chrono::milliseconds> Editor::copyWait() const {
  using namespace std::chrono;
  // A copy under way in the background is taken in soon after it ends.
  if (doc.copying) return milliseconds(50);
  if (!copyPending()) return std::nullopt;
  // A copy that failed is tried again a second later, not in a busy loop.
  const auto last = std::max(doc.rec.saved, doc.rec.tried);
  const auto left = last + copyInterval - system_clock::now();
  return std::max(milliseconds(0), ceil<milliseconds>(left));
}

void Editor::saveRecovery(bool force, bool due) {
  collectCopy(force);
  if (doc.copying) return;  // still under way
  RecoveryStore* store = recoveryStore();
  if (!store || doc.file.name.empty() || !doc.dirty || doc.rec.offered) return;
  const auto now = std::chrono::system_clock::now();
  // Another editor on the same file may have written over the copy or removed it: then it is
  // written again, at the next chance and always at the end.
  if (doc.undo.state == doc.rec.state && doc.rec.mine &&
      (force || now - doc.rec.checked >= copyInterval)) {
    doc.rec.checked = now;
    if (!store->HoldsRecovery(doc.file.name)) {
      doc.rec.state = 0;
      doc.rec.mine = false;
      doc.trail.reset();
      due = true;
    }
  }
  if (doc.undo.state == doc.rec.state) return;
  if (!force && !due && now - doc.rec.saved < copyInterval) return;
  const bool large = largeDocument(*doc.buf);
  if (!force && large) {
    doc.copying = std::make_shared<copyJob>();
    doc.copying->store = store;
    doc.copying->name = doc.file.name;
    doc.copying->lines = doc.buf->lines();
    doc.copying->fmt = doc.file.fmt;
    doc.copying->state = doc.undo.state;
    doc.copying->last = doc.trail;
    if (doc.copying->start()) return;
    doc.copying.reset();
  }
  auto wrote = writeCopy(store, doc.trail, doc.file.name, doc.buf->lines(), doc.file.fmt, large);
  if (!wrote) {
    // rec stays as it was, so the next event tries again.
    doc.rec.tried = now;
    copyFailed(wrote.error());
    return;
  }
  doc.trail = std::move(*wrote);
  doc.rec.state = doc.undo.state;
  doc.rec.saved = doc.rec.checked = now;
  doc.rec.mine = true;
  doc.copyError.reset();
}

void Editor::copyFailed(const base::Error& err) {
  doc.copyError = err;
  // The reason first: a long path would push it off the end of the status line. System errors
  // read "operation path: reason".
  std::string reason = err.text;
  std::string where;
  if (const std::size_t colon = err.text.rfind(": "); colon != std::string::npos) {
    reason = err.text.substr(colon + 2);
    where = err.text.substr(0, colon);
  }
  std::string msg = "Can't keep a copy of the changes: " + reason;
  if (!where.empty()) {
    // What the status line shows beside the line and column; the path gives way from its start,
    // keeping its last part, which names the file.
    const std::size_t room = static_cast<std::size_t>(std::max(ui.cols, 80) - 13);
    const std::size_t space = where.find(' ');
    const std::string op = space == std::string::npos ? "" : where.substr(0, space + 1);
    std::string path = space == std::string::npos ? where : where.substr(space + 1);
    const std::size_t fixed = msg.size() + 2 + op.size() + 1;
    constexpr std::size_t minTail = 16;
    if (fixed + path.size() > room && path.size() > minTail + 3) {
      const std::size_t keep = std::max(minTail, room > fixed + 3 ? room - fixed - 3 : 0);
      if (keep < path.size()) path = "..." + path.substr(path.size() - keep);
    }
    msg += " (" + op + path + ")";
  }
  ui.message = std::move(msg);
}

base::Status Editor::ChangesKept() const {
  if (!doc.dirty) return base::ok;
  if (!recoveryStore() || doc.file.name.empty()) {
    return base::fail("this editor keeps no copies of changes that were not saved");
  }
  if (doc.rec.offered) {
    return base::fail("a copy from an earlier session is kept in their place");
  }
  if (doc.copyError) return base::fail("no copy could be kept: " + doc.copyError->text);
  if (doc.undo.state != doc.rec.state) return base::fail("no copy could be kept");
  return base::ok;
}

void Editor::collectCopy(bool wait) {
  if (!doc.copying || (!wait && !doc.copying->done.load(std::memory_order_acquire))) return;
  const std::shared_ptr<copyJob> job = std::move(doc.copying);
  if (beforeCopyWait && !job->done.load(std::memory_order_acquire)) beforeCopyWait();
  if (job->worker.joinable()) job->worker.join();
  // A copy of a document that is no longer the one being edited counts for nothing here.
  if (job->name != doc.file.name) return;
  if (!job->result) {
    doc.rec.tried = job->finished;
    copyFailed(job->result.error());
    return;
  }
  doc.trail = job->trail;
  doc.rec.state = job->state;
  doc.rec.saved = doc.rec.checked = job->finished;
  doc.rec.mine = true;
  doc.copyError.reset();
}

void Editor::removeOwnRecovery() {
  collectCopy(true);
  if (doc.rec.mine && !doc.rec.held) removeRecovery(doc.file.name);
}

void Editor::removeRecovery(const std::string& path) {
  collectCopy(true);  // a copy still being written would come back after the removal
  if (RecoveryStore* store = recoveryStore(); store && !path.empty()) {
    (void)store->RemoveRecovery(path);
  }
  doc.rec.state = 0;
  doc.rec.mine = false;
  doc.trail.reset();
}

void Editor::checkRecovery() {
  collectCopy(true);
  doc.rec = {};
  doc.trail.reset();
  doc.copyError.reset();
  RecoveryStore* store = recoveryStore();
  if (!store || doc.file.name.empty()) return;
  // A copy that exists but cannot be read counts as none here; taking it back reports why.
  auto copy = store->LoadRecovery(doc.file.name);
  if (!copy) return;
  // A copy that holds just what the file holds (a save went through, but the editor was killed
  // before it could remove the copy) would only ask a needless question.
  if (doc.file.known && static_cast<std::int64_t>(copy->size()) == doc.file.info.Size &&
      sameBytes(doc.buf->lines(), doc.file.fmt, *copy)) {
    (void)store->RemoveRecovery(doc.file.name);
    return;
  }
  doc.rec.offered = true;
}

void Editor::offerRecovery() {
  if (!doc.rec.offered) return;
  const answer said = ask({"Changes from an earlier session were not saved.", "Recover them?"},
                          choices::yesNoCancel);
  if (said == answer::no) {
    removeRecovery(doc.file.name);
    doc.rec.offered = false;
  } else if (said == answer::yes) {
    if (auto st = loadRecovery(); !st) tell(fileError("Can't recover ", doc.file.name, st.error()));
  }
}

base::Status Editor::loadRecovery() {
  RecoveryStore* store = recoveryStore();
  if (!store || doc.file.name.empty()) {
    return base::fail("This editor keeps no copies of changes that were not saved");
  }
  auto data = loadCopyShown(*store);
  if (!data) {
    if (data.error().kind == base::ErrorKind::NotExist) {
      return base::fail("No changes to recover for " + doc.file.name);
    }
    return std::unexpected(data.error());
  }
  // The copy is what a save of the document would have written, in the encoding its file was read
  // in: read by the rules for a new file, an edit could tip it into the other one, and its stray
  // bytes would not come back as themselves. A new document has no file to go by.
  decoded d = doc.file.fmt.fresh ? decodeFile(std::move(*data))
                                 : decodeAs(std::move(*data), doc.file.fmt.enc);
  SetText(std::move(d.text));
  doc.file.fmt = d.fmt;
  // A fresh state that is not the clean one: the recovered text counts as changed.
  doc.markChanged();
  doc.rec = {};
  doc.trail.reset();
  return base::ok;
}

}  // namespace editor
