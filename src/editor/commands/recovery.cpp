// The recovery copy of unsaved changes: while a document has changes that are not saved, a copy
// of what a save would write is kept in the recovery store, at most once a second while editing
// and once more when the editor ends in any way but a normal exit. An untitled document's copy is
// kept under a name the store gives it. When a file is opened again, the copies other sessions
// left of it are offered back, the newest first; those of editors that still run are not, and the
// user is told that another editor has the file open. Whatever the answer, this editor's own
// copies are kept apart from all of them, so a copy left pending survives as well as the new one.
//
// A large document's copy is a journal of what changed (files/recovery_copy.h), written on the
// editor's thread since it is a few bytes: at first on the document's own file, later on a base of
// its own, which is made from a snapshot of the lines (which shares them and costs nothing) on a
// thread of its own while editing and the journal go on. Only one base or background copy is under
// way at a time; everything that removes copies or starts over waits for it first, and so does
// the last copy at an abnormal end, which is always written before the editor returns.
#include <chrono>
#include <ctime>

#include "editor/editor.h"
#include "editor/files/names.h"
#include "editor/files/recovery_copy.h"
#include "editor/files/wording.h"

namespace editor {

namespace {

// A message box's lines hold at most this many columns, in a window of 80.
constexpr int boxLine = 72;

// The first line of the boxes about a damaged copy: the file's path, shortened to fit.
std::string damagedLine(const std::string& path) {
  const std::string before = "The recovery copy of ", after = " is damaged:";
  return before +
         shorten(path.empty() ? "an untitled file" : path,
                 boxLine - static_cast<int>(before.size() + after.size()) + 4) +
         after;
}

// When a copy was written, as the offer says it: "today at 10:32", "on 2024-05-12 at 10:32".
std::string whenWritten(std::chrono::system_clock::time_point t) {
  if (t == std::chrono::system_clock::time_point{}) return "at a time not known";
  const std::time_t when = std::chrono::system_clock::to_time_t(t);
  const std::time_t now = std::time(nullptr);
  std::tm a{}, b{};
#ifdef _WIN32
  localtime_s(&a, &when);
  localtime_s(&b, &now);
#else
  localtime_r(&when, &a);
  localtime_r(&now, &b);
#endif
  char clock[16], day[32];
  std::strftime(clock, sizeof clock, "%H:%M", &a);
  std::strftime(day, sizeof day, "%Y-%m-%d", &a);
  if (a.tm_year == b.tm_year && a.tm_yday == b.tm_yday) return std::string("today at ") + clock;
  return std::string("on ") + day + " at " + clock;
}

}  // namespace

RecoveryStore* Editor::recoveryStore() const {
  return dynamic_cast<RecoveryStore*>(files);
}

std::string Editor::copyName() {
  if (!doc.file.name.empty()) return doc.file.name;
  RecoveryStore* store = recoveryStore();
  if (!store) return {};
  if (doc.rec.untitled.empty() && store->UntitledCopies()) doc.rec.untitled = store->UntitledName();
  return doc.rec.untitled;
}

std::string Editor::RecoverArg() const {
  if (!doc.file.name.empty()) return doc.file.name;
  if (doc.rec.untitled.empty() || !recoveryStore()) return {};
  return untitledCopyId(doc.rec.untitled);
}

void Editor::noteFileText() {
  doc.disk.reset();
  if (!doc.file.known || doc.file.name.empty()) return;
  doc.disk = std::make_shared<const fileText>(
      fileText{doc.file.name, doc.file.info, doc.buf->lines(), doc.file.fmt});
}

bool Editor::copyPending() const {
  // An untitled document gets its copy's name at its first copy.
  const RecoveryStore* store = recoveryStore();
  return store && doc.dirty && doc.undo.state != doc.rec.state &&
         (!doc.file.name.empty() || !doc.rec.untitled.empty() || store->UntitledCopies());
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

void Editor::copied(std::uint64_t state, std::chrono::system_clock::time_point when) {
  doc.rec.state = state;
  doc.rec.saved = doc.rec.checked = when;
  doc.rec.mine = true;
  doc.copyError.reset();
  // The text taken back from another session's copy is in one of this editor's own now.
  // (A store that keeps one copy of a path, whoever wrote it, names it by the path: that one is
  // this editor's own now.)
  if (!doc.rec.adopted.empty() && state == doc.undo.state) {
    RecoveryStore* store = recoveryStore();
    if (store && doc.rec.adopted != copyName()) (void)store->RemoveCopy(doc.rec.adopted);
    doc.rec.adopted.clear();
  }
}

bool Editor::startCopy(bool base) {
  auto job = std::make_shared<copyJob>();
  job->store = recoveryStore();
  job->name = copyName();
  job->lines = doc.buf->lines();
  job->fmt = doc.file.fmt;
  job->state = doc.undo.state;
  job->base = base;
  if (!job->start()) return false;
  doc.copying = std::move(job);
  return true;
}

void Editor::saveRecovery(bool force, bool due) {
  // Not waited for yet, even at the end: a record may hold the changes at once, and a base being
  // written then only has to end.
  collectCopy(false);
  RecoveryStore* store = recoveryStore();
  if (!store || !doc.dirty) return;
  const std::string name = copyName();
  if (name.empty()) return;
  const auto now = std::chrono::system_clock::now();
  // The copy may have been removed behind this editor's back (a user cleaning the folder): then
  // it is written again, at the next chance and always at the end.
  if (doc.undo.state == doc.rec.state && doc.rec.mine &&
      (force || now - doc.rec.checked >= copyInterval)) {
    doc.rec.checked = now;
    if (!store->HoldsRecovery(name)) {
      doc.rec.state = 0;
      doc.rec.mine = false;
      doc.trail.reset();
      due = true;
    }
  }
  auto* journal = dynamic_cast<RecoveryJournal*>(store);
  if (doc.undo.state == doc.rec.state) {
    // A journal on the file is given a base of its own in time, even when no key comes.
    if (!force && journal && doc.trail && !doc.copying && baseWanted(*doc.trail, now)) {
      startCopy(true);
    }
    return;
  }
  if (!force && !due && now - doc.rec.saved < copyInterval) return;
  const bool large = largeDocument(*doc.buf);
  auto fail = [&](const base::Error& err) {
    // rec stays as it was, so the next event tries again.
    doc.rec.tried = now;
    copyFailed(err);
  };
  if (large && journal) {
    // A record of what changed, at once and on this thread, even while a base is written.
    auto appended = appendCopy(*journal, doc.trail, name, doc.buf->lines(), doc.file.fmt, doc.disk);
    if (!appended) return fail(appended.error());
    if (*appended) {
      doc.trail = std::move(*appended);
      copied(doc.undo.state, std::chrono::system_clock::now());
      if (!force && !doc.copying && baseWanted(*doc.trail, now)) startCopy(true);
      return;
    }
    // No journal can take the change before a base is written: one under way will catch up.
    if (doc.copying && !force) return;
    collectCopy(true);
    if (doc.undo.state == doc.rec.state) return;
    if (!force && startCopy(true)) return;
  } else if (doc.copying) {
    if (!force) return;
    collectCopy(true);
    if (doc.undo.state == doc.rec.state) return;
  } else if (large && !force && startCopy(false)) {
    return;
  }
  // At the end, or without a thread: written here.
  auto wrote = writeCopy(store, doc.trail, name, doc.buf->lines(), doc.file.fmt, large, doc.disk);
  if (!wrote) return fail(wrote.error());
  doc.trail = std::move(*wrote);
  copied(doc.undo.state, std::chrono::system_clock::now());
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
  const RecoveryStore* store = recoveryStore();
  if (!store || (doc.file.name.empty() && doc.rec.untitled.empty() && !store->UntitledCopies())) {
    return base::fail("this editor keeps no copies of changes that were not saved");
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
  if (job->name != copyName()) return;
  if (!job->result) {
    doc.rec.tried = job->finished;
    copyFailed(job->result.error());
    return;
  }
  if (!job->base || !job->head) {
    // A whole copy, made in the background or in place of a base that cannot be journaled.
    doc.trail.reset();
    if (job->state != doc.rec.state) copied(job->state, job->finished);
    return;
  }
  // A journal on the new base takes the place of the copy there was, with what changed since
  // the base began: a copy that holds the text as it is now.
  auto* journal = dynamic_cast<RecoveryJournal*>(job->store);
  const LineList now = doc.buf->lines();
  auto switched = switchCopy(*journal, *job->head, job->name, job->lines, now, doc.file.fmt);
  if (!switched) {
    doc.rec.tried = std::chrono::system_clock::now();
    copyFailed(switched.error());
    return;
  }
  doc.trail = std::move(*switched);
  const bool caughtUp =
      doc.trail->lines.size() == now.size() && doc.trail->lines.changesSince(now).empty();
  copied(caughtUp ? doc.undo.state : job->state, std::chrono::system_clock::now());
}

void Editor::removeOwnRecovery() {
  collectCopy(true);
  if (doc.rec.mine && !doc.rec.held) removeRecovery(copyName());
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
  offer = {};
  RecoveryStore* store = recoveryStore();
  if (!store || doc.file.name.empty()) return;
  auto copies = store->RecoveryCopies();
  if (!copies) {
    offer.unlisted = copies.error();
    return;
  }
  for (const copyInfo& c : *copies) {
    if (!store->SamePath(c.path, doc.file.name) || c.own || c.damaged) continue;
    if (c.live) {
      offer.others.push_back(c);
      continue;
    }
    // A copy that exists but cannot be read counts as none here; taking it back reports why.
    auto got = store->LoadCopy(c.id, nullptr);
    if (!got) {
      offer.pending.push_back({c, 0, {}});
      continue;
    }
    if (got->damage && got->unread == 0) {
      // Never offered, never written over: kept where the user can look at it.
      auto kept = store->SetAside(c.id);
      std::vector<std::string> note{damagedLine(c.path), *got->damage + "."};
      if (kept && !kept->empty()) {
        note.push_back("It is kept as " + shorten(*kept, boxLine - 15 + 4) + ".");
      }
      offer.notes.push_back(std::move(note));
      continue;
    }
    // A copy that holds just what the file holds (a save went through, but the editor was
    // killed before it could remove the copy) would only ask a needless question.
    if (!got->damage && doc.file.known &&
        static_cast<std::int64_t>(got->bytes.size()) == doc.file.info.Size &&
        sameBytes(doc.buf->lines(), doc.file.fmt, got->bytes)) {
      (void)store->RemoveCopy(c.id);
      continue;
    }
    offer.pending.push_back({c, got->unread, got->damage.value_or("")});
  }
  doc.rec.offered = !offer.pending.empty();
}

void Editor::offerRecovery() {
  for (const copyInfo& c : offer.others) {
    std::string who = "This file is open in another editor";
    if (c.process > 0) who += " (process " + std::to_string(c.process) + ")";
    recoveryBox({who + ".", "Its unsaved changes and yours are kept apart."}, false);
  }
  offer.others.clear();
  for (const auto& note : offer.notes)
    recoveryBox(note, false);
  offer.notes.clear();
  std::vector<pendingCopy> left = std::move(offer.pending);
  offer.pending.clear();
  for (std::size_t i = 0; i < left.size(); ++i) {
    const pendingCopy& c = left[i];
    std::vector<std::string> lines;
    if (c.unread > 0) {
      lines = {damagedLine(c.info.path), c.damage + ".", "Recover the changes before them?"};
    } else {
      std::string when = "The copy was written " + whenWritten(c.info.written);
      if (left.size() > 1) {
        when += " (" + std::to_string(i + 1) + " of " + std::to_string(left.size()) + ")";
      }
      lines = {"Changes from an earlier session were not saved.", when + ".", "Recover them?"};
    }
    const answer said = recoveryBox(lines, true);
    if (said == answer::yes) {
      if (auto st = takeCopy(c); !st) tell(describe(st.error()));
      break;
    }
    if (said != answer::no) {
      // Cancel: this copy and the older ones stay as they are, and are offered next time.
      offer.pending.assign(left.begin() + static_cast<std::ptrdiff_t>(i), left.end());
      break;
    }
    RecoveryStore* store = recoveryStore();
    // A damaged copy is never deleted: No leaves it aside, still listed.
    if (store && c.unread > 0) {
      (void)store->SetAside(c.info.id);
    } else if (store) {
      (void)store->RemoveCopy(c.info.id);
    }
  }
  doc.rec.offered = !offer.pending.empty();
  offer.pending.clear();
}

base::Status Editor::takeCopy(const pendingCopy& c) {
  RecoveryStore* store = recoveryStore();
  if (!store) return base::fail("This editor keeps no copies of changes that were not saved");
  // Not to be stopped: the user has just chosen to get the changes back.
  std::optional<progress> shown;
  const std::string what = c.info.path.empty() ? "UNTITLED" : shownName(c.info.path);
  const readProgress told = [&](std::uint64_t done, std::uint64_t total) {
    if (!shown) shown.emplace(*this, "Recovering " + what, total, false);
    return shown->step(done);
  };
  auto got = store->LoadCopy(c.info.id, &told);
  if (!got) {
    if (got.error().kind == base::ErrorKind::NotExist) {
      return base::fail("No changes to recover for " +
                        (c.info.path.empty() ? c.info.id : c.info.path));
    }
    return std::unexpected(got.error());
  }
  if (got->damage && got->unread == 0) {
    return base::fail(damageText(c.info.path.empty() ? c.info.id : c.info.path, *got->damage));
  }
  // The copy is what a save of the document would have written, in the encoding its file was read
  // in: read by the rules for a new file, an edit could tip it into the other one, and its stray
  // bytes would not come back as themselves. A new document has no file to go by.
  decoded d = doc.file.fmt.fresh ? decodeFile(std::move(got->bytes))
                                 : decodeAs(std::move(got->bytes), doc.file.fmt.enc);
  SetText(std::move(d.text));
  doc.file.fmt = d.fmt;
  // A fresh state that is not the clean one: the recovered text counts as changed.
  doc.markChanged();
  const std::string untitled = doc.rec.untitled;
  doc.rec = {};
  doc.rec.untitled = untitled;
  doc.rec.adopted = c.info.id;
  doc.trail.reset();
  doc.disk.reset();
  return base::ok;
}

base::Status Editor::loadRecovery() {
  return recoverPending({});
}

base::Status Editor::recoverPending(const std::string& id) {
  RecoveryStore* store = recoveryStore();
  if (!store || (doc.file.name.empty() && id.empty())) {
    return base::fail("This editor keeps no copies of changes that were not saved");
  }
  // The newest, or the one asked for; the others stay as they are, and are listed.
  auto it = offer.pending.begin();
  while (!id.empty() && it != offer.pending.end() && it->info.id != id)
    ++it;
  if (it == offer.pending.end()) {
    const std::string what = doc.file.name.empty() ? id : doc.file.name;
    if (!offer.others.empty()) {
      std::string who = what + " is open in another editor";
      if (offer.others[0].process > 0) {
        who += " (process " + std::to_string(offer.others[0].process) + ")";
      }
      return base::fail(who + ", whose changes are its own");
    }
    if (offer.unlisted) return std::unexpected(*offer.unlisted);
    if (!offer.notes.empty()) {
      return base::fail(
          damageText(what, offer.notes[0][1].substr(0, offer.notes[0][1].size() - 1)));
    }
    return base::fail("No changes to recover for " + what);
  }
  const pendingCopy c = *it;
  offer = {};
  doc.rec.offered = false;
  // What damage left of a copy is taken only when the user says so, when the loop starts.
  if (c.unread > 0) {
    offer.pending.push_back(c);
    doc.rec.offered = true;
    return base::ok;
  }
  if (auto st = takeCopy(c); !st) return st;
  ui.message = "Recovered: check the text, then Save writes it";
  return base::ok;
}

base::Status Editor::Recover(const std::string& name) {
  // An id as /RECOVER lists it names one copy: an untitled document's, or one of several of a
  // file. (A file of such a name is reached as ./name.)
  if (RecoveryStore* store = recoveryStore();
      store && !name.empty() && name.find_first_of("/\\") == std::string::npos) {
    auto copies = store->RecoveryCopies();
    for (const copyInfo& c : copies ? *copies : std::vector<copyInfo>{}) {
      if (c.id != name) continue;
      if (c.live) {
        return base::fail("the copy " + name + " is another running editor's (process " +
                          std::to_string(c.process) + ")");
      }
      if (!c.path.empty()) {
        if (auto st = Open(c.path); !st) return st;
        return recoverPending(c.id);
      }
      newFile();
      auto got = store->LoadCopy(c.id, nullptr);
      if (!got) return std::unexpected(got.error());
      if (got->damage && got->unread == 0) return base::fail(damageText(c.id, *got->damage));
      offer.pending.push_back({c, got->unread, got->damage.value_or("")});
      return recoverPending(c.id);
    }
  }
  if (auto st = Open(name); !st) return st;
  return recoverPending({});
}

}  // namespace editor
