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
#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

#include "editor/editor.h"
#include "editor/files/journal.h"
#include "editor/files/linewriter.h"
#include "editor/files/wording.h"
#include "editor/ui/dialog.h"

namespace editor {

namespace {

constexpr auto copyInterval = std::chrono::seconds(1);
// From this many lines on (some 10 MB of ordinary text) a copy is written in the background.
constexpr int backgroundLines = 200'000;
// A document of few but long lines (a 100 MB line, say) costs as much to copy as one of many
// lines: from this many code points on, its copy goes to the background too.
constexpr std::size_t backgroundRunes = 10'000'000;

// largeDocument: whether the document's copy is written in the background. Counting the code
// points of fewer than backgroundLines lines takes a millisecond at most, once a copy falls due.
bool largeDocument(const Buffer& b) {
  if (b.Lines() >= backgroundLines) return true;
  std::size_t runes = 0;
  b.lines().each(0, b.lines().size(), [&](std::size_t, const Line& l) { runes += l.size(); });
  return runes >= backgroundRunes;
}

// sameBytes: a save of the lines would write exactly these bytes. Compared block by block, so
// that no second copy of a large document is made for it.
bool sameBytes(const LineList& lines, const format& fmt, std::string_view bytes) {
  std::size_t at = 0;
  const bool same = writeLines(lines, fmt, [&](std::string_view block) {
    if (bytes.substr(at, block.size()) != block) return false;
    at += block.size();
    return true;
  });
  return same && at == bytes.size();
}

// A journal longer than this share of its base (beyond a first megabyte) is folded into a new
// base: replaying it would cost more than the base saves.
constexpr std::uint64_t journalShare = 4;
constexpr std::uint64_t journalSlack = 1 << 20;
// Nor does a journal take more records than this (over an hour of typing at one copy a second):
// changes within one long line are read back by splitting the line's bytes once for each, which
// would grow with the square of their number.
constexpr std::uint64_t journalRecords = 4096;

}  // namespace

// copyTrail is the last copy of a large document written as a base and a journal: what it holds,
// so that the next copy writes only what changed since. Never changed once made; the editor's
// thread and a copy being written in the background share it.
struct copyTrail {
  std::string name;
  format fmt;
  LineList lines;
  RecoveryJournal::started journal;
  std::uint64_t records = 0;  // in the journal
};

namespace {

// writeCopy writes the copy of lines and gives what the next copy can build on: a trail when the
// copy went to a journal, else none.
base::Result<std::shared_ptr<const copyTrail>> writeCopy(RecoveryStore* store,
                                                         std::shared_ptr<const copyTrail> last,
                                                         const std::string& name,
                                                         const LineList& lines, const format& fmt,
                                                         bool large) {
  auto* journal = dynamic_cast<RecoveryJournal*>(store);
  if (large && journal) {
    if (last && last->name == name && last->fmt == fmt && last->journal.journaled &&
        last->records < journalRecords &&
        last->journal.size - headSize <=
            last->journal.head.base.size / journalShare + journalSlack) {
      const std::vector<LineList::change> changes =
          journalChanges(lines, last->lines, lines.changesSince(last->lines));
      auto next = std::make_shared<copyTrail>(*last);
      next->lines = lines;
      if (changes.empty()) return next;  // the same text again
      std::size_t changed = 0;
      for (const LineList::change& c : changes) {
        // A line changed into one line costs what changed within it, however long it is (a
        // document of one long line has nothing but such changes).
        if (!inLine(lines, last->lines, c)) changed += c.to - c.from;
      }
      // A change of a large part of the document is cheaper as a new base.
      if (changed <= lines.size() / journalShare) {
        const std::string record = changeRecord(last->journal.head, lines, last->lines, changes);
        if (!record.empty()) {
          // On failure (another editor wrote its own copy, or the journal cannot be written) a
          // new base is tried.
          if (auto size =
                  journal->AppendRecovery(name, last->journal.head, last->journal.size, record)) {
            next->journal.size = *size;
            ++next->records;
            return next;
          }
        }
      }
    }
    auto started = journal->SaveRecoveryBase(name, linesSource(lines, fmt), fmt, lines.size());
    if (!started) return std::unexpected(started.error());
    if (!started->journaled) return nullptr;
    auto next = std::make_shared<copyTrail>();
    next->name = name;
    next->fmt = fmt;
    next->lines = lines;
    next->journal = *started;
    return next;
  }
  base::Status st;
  if (auto* stream = dynamic_cast<StreamWriter*>(store)) {
    st = stream->SaveRecoveryFrom(name, linesSource(lines, fmt));
  } else {
    st = store->SaveRecovery(name, fileBytes(lines.joined(), fmt));
  }
  if (!st) return std::unexpected(st.error());
  return nullptr;
}

}  // namespace

struct copyJob {
  // What the copy is of. The lines are a snapshot; the thread only reads them, and the job is
  // destroyed on the editor's thread after the thread has ended.
  RecoveryStore* store = nullptr;
  std::string name;
  LineList lines;
  format fmt;
  std::uint64_t state = 0;
  std::shared_ptr<const copyTrail> last;

  base::Status result;
  std::shared_ptr<const copyTrail> trail;
  std::chrono::system_clock::time_point finished{};
  std::atomic<bool> done{false};
  std::thread worker;

  // start gives false when no thread can be had; the copy is then written the ordinary way.
  bool start() {
    try {
      worker = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }
  void run() {
    try {
      if (auto wrote = writeCopy(store, std::move(last), name, lines, fmt, true)) {
        trail = std::move(*wrote);
      } else {
        result = std::unexpected(wrote.error());
      }
    } catch (const std::bad_alloc&) {
      // Out of memory on this thread would end the program, and the changes with it.
      result = base::fail("not enough memory for a copy of " + name);
    }
    finished = std::chrono::system_clock::now();
    done.store(true, std::memory_order_release);
  }
  ~copyJob() {
    if (worker.joinable()) worker.join();
  }
};

RecoveryStore* Editor::recoveryStore() const {
  return dynamic_cast<RecoveryStore*>(files);
}

bool Editor::copyPending() const {
  return recoveryStore() && !doc.file.name.empty() && doc.dirty && doc.undo.state != doc.rec.state && !doc.rec.offered;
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
  if (doc.undo.state == doc.rec.state && doc.rec.mine && (force || now - doc.rec.checked >= copyInterval)) {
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
  if (doc.rec.mine) removeRecovery(doc.file.name);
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
  const answer said =
      msgBox("", {"Changes from an earlier session were not saved.", "Recover them?"},
             {yesButton, noButton, cancelButton});
  if (said == answer::no) {
    removeRecovery(doc.file.name);
    doc.rec.offered = false;
  } else if (said == answer::yes) {
    if (auto st = loadRecovery(); !st) errBox(describe(st.error()));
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
  decoded d = decodeFile(std::move(*data));
  SetText(std::move(d.text));
  doc.file.fmt = d.fmt;
  // A fresh state that is not the clean one: the recovered text counts as changed.
  ++doc.undo.next;
  doc.undo.state = doc.undo.next;
  doc.dirty = true;
  doc.rec = {};
  doc.trail.reset();
  return base::ok;
}

}  // namespace editor
