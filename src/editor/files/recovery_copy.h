// Writing a recovery copy of a document's lines: whole, or for a large document as a base and then
// a journal of what changed since (journal.h), on the editor's thread or on one of its own. When
// a copy is due, and what it is for, is the editor's (commands/recovery.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/error.h"
#include "editor/core/buffer.h"
#include "editor/core/format.h"
#include "editor/files/files.h"
#include "editor/files/journal.h"

namespace editor {

// A copy is written at most this often while there are changes.
inline constexpr auto copyInterval = std::chrono::seconds(1);

// largeDocument: whether the document's copy is written in the background. Counting the code
// points of fewer than backgroundLines lines takes a millisecond at most, once a copy falls due.
bool largeDocument(const Buffer& b);

// sameBytes: a save of the lines would write exactly these bytes. Compared block by block, so
// that no second copy of a large document is made for it.
bool sameBytes(const LineList& lines, const format& fmt, std::string_view bytes);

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

// writeCopy writes the copy of lines and gives what the next copy can build on: a trail when the
// copy went to a journal, else none.
base::Result<std::shared_ptr<const copyTrail>> writeCopy(RecoveryStore* store,
                                                         std::shared_ptr<const copyTrail> last,
                                                         const std::string& name,
                                                         const LineList& lines, const format& fmt,
                                                         bool large);

// copyJob is a copy of a large document written on a thread of its own while editing goes on.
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
  bool start();
  ~copyJob();

 private:
  void run();
};

}  // namespace editor
