// The recovery copy of unsaved changes: while a named document has changes that are not saved, a
// copy of what a save would write is kept in the recovery store, at most once a second while
// editing and once more when the editor ends in any way but a normal exit. When the same file is
// opened again, the copy is offered back.
#include <chrono>

#include "editor/editor.h"
#include "editor/files/osfiles.h"

namespace editor {

namespace {

constexpr auto copyInterval = std::chrono::seconds(1);

}  // namespace

RecoveryStore* Editor::recoveryStore() const {
  return dynamic_cast<RecoveryStore*>(files);
}

void Editor::saveRecovery(bool force) {
  RecoveryStore* store = recoveryStore();
  if (!store || file.name.empty() || !dirty || undo.state == rec.state || rec.offered) return;
  const auto now = std::chrono::system_clock::now();
  if (!force && now - rec.saved < copyInterval) return;
  if (auto st = store->SaveRecovery(file.name, saveBytes()); !st) {
    // rec stays as it was, so the next event tries again.
    ui.message = "Can't keep a copy of the changes: " + st.error().text;
    return;
  }
  rec.state = undo.state;
  rec.saved = now;
}

void Editor::removeRecovery(const std::string& path) {
  if (RecoveryStore* store = recoveryStore(); store && !path.empty()) {
    (void)store->RemoveRecovery(path);
  }
  rec.state = 0;
}

void Editor::checkRecovery() {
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
