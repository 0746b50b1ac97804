// Writing a recovery copy of a document's lines: whole, or for a large document as a journal of
// what changed (journal.h), on the document's unchanged file at first and on a base of its own
// once one has been written in the background. When a copy is due, and what it is for, is the
// editor's (commands/recovery.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "editor/core/buffer.h"
#include "editor/core/format.h"
#include "editor/files/files.h"
#include "editor/files/journal.h"

namespace editor {

// A copy is written at most this often while there are changes.
inline constexpr auto copyInterval = std::chrono::seconds(1);

// A journal on the document's file is followed by a base of the document's own after this long
// (or as soon as the file changes): from then on the copy no longer needs the file.
inline constexpr auto fileBaseAge = std::chrono::minutes(2);

// largeDocument: whether the document's copy is written in the background. Counting the code
// points of fewer than backgroundLines lines takes a millisecond at most, once a copy falls due.
bool largeDocument(const Buffer& b);

// sameBytes: a save of the lines would write exactly these bytes. Compared block by block, so
// that no second copy of a large document is made for it.
bool sameBytes(const LineList& lines, const format& fmt, std::string_view bytes);

// fileText is the document's file as the editor read it (or last saved it): the lines it gave,
// and the size and time it had. A journal may be begun on it while the file is still so.
struct fileText {
  std::string path;
  FileInfo info;
  LineList lines;
  format fmt;
};

// fileRefOf: the journal's name of the file.
fileRef fileRefOf(const fileText& f);

// copyTrail is the journal a large document's last copy went to: what it holds, so that the next
// copy writes only what changed since. Never changed once made; the editor's thread and a base
// being written in the background share it.
struct copyTrail {
  std::string name;
  format fmt;
  LineList lines;  // the text the journal holds
  journalHead head;
  std::uint64_t size = 0;     // of the journal
  std::uint64_t records = 0;  // in the journal
  // On a file: the file's text, and the checks of it the journal holds so far.
  std::shared_ptr<const fileText> file;
  std::vector<baseCheck> checks;
  std::chrono::system_clock::time_point begun{};  // when the journal was begun
};

// What appendCopy did: wrote the copy to a journal (trail), or found that a base is needed first
// (none).
base::Result<std::shared_ptr<const copyTrail>> appendCopy(RecoveryJournal& store,
                                                          std::shared_ptr<const copyTrail> last,
                                                          const std::string& name,
                                                          const LineList& lines, const format& fmt,
                                                          std::shared_ptr<const fileText> file);

// baseWanted: the journal of trail needs a base of its own now (it is on a file that is old or
// has changed, or it is past its share of the base).
bool baseWanted(const copyTrail& trail, std::chrono::system_clock::time_point now);

// switchCopy makes the copy a journal on a base that WriteRecoveryBase wrote of `was`, holding
// the changes that make it `lines`.
base::Result<std::shared_ptr<const copyTrail>> switchCopy(RecoveryJournal& store, journalHead head,
                                                          const std::string& name,
                                                          const LineList& was,
                                                          const LineList& lines, const format& fmt);

// wholeCopy writes the whole copy of lines.
base::Status wholeCopy(RecoveryStore* store, const std::string& name, const LineList& lines,
                       const format& fmt);

// writeCopy writes the copy of lines at once, on this thread: a record when a journal can take
// it, else a new base and its journal, or a whole copy. Gives what the next copy can build on.
base::Result<std::shared_ptr<const copyTrail>> writeCopy(
    RecoveryStore* store, std::shared_ptr<const copyTrail> last, const std::string& name,
    const LineList& lines, const format& fmt, bool large, std::shared_ptr<const fileText> file);

// copyShown: how an error or a message names the document of a copy's name.
std::string copyShown(const std::string& name);

// localStamp: a time as the list of copies shows it, "2024-05-12 10:32" in local time.
std::string localStamp(std::chrono::system_clock::time_point t);

// listLines: the lines of /RECOVER's list, one for each copy: a file's path alone when it is its
// only copy; with when it was written and its id when there are more; with the process of an
// editor that still runs; with the file a damaged copy is kept in; "untitled", the start and the
// first line of an untitled document's, with its id.
std::vector<std::string> listLines(const std::vector<copyInfo>& copies);

// copyJob is a copy of a large document written on a thread of its own while editing goes on:
// a base for a journal (with a journal store), or a whole copy.
struct copyJob {
  // What the copy is of. The lines are a snapshot; the thread only reads them, and the job is
  // destroyed on the editor's thread after the thread has ended.
  RecoveryStore* store = nullptr;
  std::string name;
  LineList lines;
  format fmt;
  std::uint64_t state = 0;
  bool base = false;

  base::Status result;
  std::optional<journalHead> head;  // of the base written, when it can be journaled
  std::chrono::system_clock::time_point finished{};
  std::atomic<bool> done{false};
  std::thread worker;

  // start gives false when no thread can be had; the copy is then written the ordinary way.
  bool start();
  ~copyJob();

 private:
  void run();
};

}  // namespace editor
