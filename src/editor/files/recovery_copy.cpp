// Writing recovery copies. Joining and writing a document of hundreds of megabytes takes most of
// a second, and rewriting it every second while the user types a few characters costs the disk
// what the whole file costs: so where the store can keep a journal, a large document's copy is a
// base written once and then only the lines that changed since the last copy, found by comparing
// the two snapshots of the lines; in a long line, only the characters that changed. When the
// journal has grown past a share of the base, or holds many records, the next copy is a new base.
#include "editor/files/recovery_copy.h"

#include <new>
#include <system_error>

#include "editor/files/linewriter.h"

namespace editor {

namespace {

// From this many lines on (some 10 MB of ordinary text) a copy is written in the background.
constexpr int backgroundLines = 200'000;
// A document of few but long lines (a 100 MB line, say) costs as much to copy as one of many
// lines: from this many code points on, its copy goes to the background too.
constexpr std::size_t backgroundRunes = 10'000'000;

// A journal longer than this share of its base (beyond a first megabyte) is folded into a new
// base: replaying it would cost more than the base saves.
constexpr std::uint64_t journalShare = 4;
constexpr std::uint64_t journalSlack = 1 << 20;
// Nor does a journal take more records than this (over an hour of typing at one copy a second):
// changes within one long line are read back by splitting the line's bytes once for each, which
// would grow with the square of their number.
constexpr std::uint64_t journalRecords = 4096;

}  // namespace

bool largeDocument(const Buffer& b) {
  if (b.Lines() >= backgroundLines) return true;
  std::size_t runes = 0;
  b.lines().each(0, b.lines().size(), [&](std::size_t, const Line& l) { runes += l.size(); });
  return runes >= backgroundRunes;
}

bool sameBytes(const LineList& lines, const format& fmt, std::string_view bytes) {
  std::size_t at = 0;
  const bool same = writeLines(lines, fmt, [&](std::string_view block) {
    if (bytes.substr(at, block.size()) != block) return false;
    at += block.size();
    return true;
  });
  return same && at == bytes.size();
}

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

bool copyJob::start() {
  try {
    worker = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void copyJob::run() {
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

copyJob::~copyJob() {
  if (worker.joinable()) worker.join();
}

}  // namespace editor
