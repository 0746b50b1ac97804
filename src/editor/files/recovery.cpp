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
#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

#include "editor/editor.h"
#include "editor/files/osfiles.h"

namespace editor {

namespace {

constexpr auto copyInterval = std::chrono::seconds(1);
// From this many lines on (some 10 MB of ordinary text) a copy is written in the background.
constexpr int backgroundLines = 200'000;

}  // namespace

struct copyJob {
  // What the copy is of. The lines are a snapshot; the thread only reads them, and the job is
  // destroyed on the editor's thread after the thread has ended.
  RecoveryStore* store = nullptr;
  std::string name;
  LineList lines;
  format fmt;
  std::uint64_t state = 0;

  base::Status result;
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
      result = store->SaveRecovery(name, fileBytes(lines.joined(), fmt));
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

void Editor::saveRecovery(bool force) {
  collectCopy(force);
  if (copying) return;  // still under way
  RecoveryStore* store = recoveryStore();
  if (!store || file.name.empty() || !dirty || undo.state == rec.state || rec.offered) return;
  const auto now = std::chrono::system_clock::now();
  if (!force && now - rec.saved < copyInterval) return;
  if (!force && buf->Lines() >= backgroundLines) {
    copying = std::make_shared<copyJob>();
    copying->store = store;
    copying->name = file.name;
    copying->lines = buf->lines();
    copying->fmt = file.fmt;
    copying->state = undo.state;
    if (copying->start()) return;
    copying.reset();
  }
  if (auto st = store->SaveRecovery(file.name, saveBytes()); !st) {
    // rec stays as it was, so the next event tries again.
    ui.message = "Can't keep a copy of the changes: " + st.error().text;
    return;
  }
  rec.state = undo.state;
  rec.saved = now;
}

void Editor::collectCopy(bool wait) {
  if (!copying || (!wait && !copying->done.load(std::memory_order_acquire))) return;
  const std::shared_ptr<copyJob> job = std::move(copying);
  if (job->worker.joinable()) job->worker.join();
  // A copy of a document that is no longer the one being edited counts for nothing here.
  if (job->name != file.name) return;
  if (!job->result) {
    ui.message = "Can't keep a copy of the changes: " + job->result.error().text;
    return;
  }
  rec.state = job->state;
  rec.saved = job->finished;
}

void Editor::removeRecovery(const std::string& path) {
  collectCopy(true);  // a copy still being written would come back after the removal
  if (RecoveryStore* store = recoveryStore(); store && !path.empty()) {
    (void)store->RemoveRecovery(path);
  }
  rec.state = 0;
}

void Editor::checkRecovery() {
  collectCopy(true);
  rec = {};
  RecoveryStore* store = recoveryStore();
  // A copy that exists but cannot be read counts as none here; taking it back reports why.
  if (store && !file.name.empty() && store->LoadRecovery(file.name)) rec.offered = true;
}

void Editor::offerRecovery() {
  if (!rec.offered) return;
  const std::string answer =
      msgBox("", {"Changes from an earlier session were not saved.", "Recover them?"},
             {"&Yes", "&No", "Cancel"});
  if (answer == "no") {
    removeRecovery(file.name);
    rec.offered = false;
  } else if (answer == "yes") {
    if (auto st = loadRecovery(); !st) errBox(describe(st.error()));
  }
}

base::Status Editor::loadRecovery() {
  RecoveryStore* store = recoveryStore();
  if (!store || file.name.empty()) {
    return base::fail("This editor keeps no copies of changes that were not saved");
  }
  auto data = store->LoadRecovery(file.name);
  if (!data) {
    if (data.error().kind == base::ErrorKind::NotExist) {
      return base::fail("No changes to recover for " + file.name);
    }
    return std::unexpected(data.error());
  }
  decoded d = decodeFile(std::move(*data));
  SetText(std::move(d.text));
  file.fmt = d.fmt;
  // A fresh state that is not the clean one: the recovered text counts as changed.
  ++undo.next;
  undo.state = undo.next;
  dirty = true;
  rec = {};
  return base::ok;
}

}  // namespace editor
