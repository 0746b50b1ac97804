// Writing recovery copies. Joining and writing a document of hundreds of megabytes takes seconds,
// and rewriting it every second while the user types a few characters costs the disk what the
// whole file costs: so where the store can keep a journal, a large document's copy is a journal of
// what changed, found by comparing two snapshots of the lines; in a long line, only the characters
// that changed. The first copy is a journal on the document's own file, written at once whatever
// the size; a base of the document's own is written in the background later (once the file is
// old or has changed, or the journal has grown past a share of its base), while the journal goes
// on, and a journal on that base then takes the old journal's place with what changed meanwhile.
#include "editor/files/recovery_copy.h"

#include <algorithm>
#include <ctime>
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

bool withinShare(const copyTrail& t) {
  const std::uint64_t base = t.head.kind == baseKind::copy ? t.head.base.size : t.head.file.size;
  const std::uint64_t head = encodeHead(t.head).size();
  return t.records < journalRecords && t.size - head <= base / journalShare + journalSlack;
}

// A change of a large part of the document is cheaper as a new base.
bool fewChanges(const LineList& lines, const LineList& before,
                const std::vector<LineList::change>& changes) {
  std::size_t changed = 0;
  for (const LineList::change& c : changes) {
    // A line changed into one line costs what changed within it, however long it is (a
    // document of one long line has nothing but such changes).
    if (!inLine(lines, before, c)) changed += c.to - c.from;
  }
  return changed <= lines.size() / journalShare;
}

// The file is still the one that was read: a journal on it reads back right.
bool fileUnchanged(RecoveryJournal& store, const fileText& f) {
  auto* stater = dynamic_cast<Stater*>(&store);
  if (!stater) return false;
  auto info = stater->Stat(f.path);
  return info && info->Regular && info->Size == f.info.Size && info->ModTime == f.info.ModTime;
}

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

fileRef fileRefOf(const fileText& f) {
  return {.path = f.path,
          .size = static_cast<std::uint64_t>(f.info.Size),
          .mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       f.info.ModTime.time_since_epoch())
                       .count()};
}

base::Result<std::shared_ptr<const copyTrail>> appendCopy(RecoveryJournal& store,
                                                          std::shared_ptr<const copyTrail> last,
                                                          const std::string& name,
                                                          const LineList& lines, const format& fmt,
                                                          std::shared_ptr<const fileText> file) {
  const auto now = std::chrono::system_clock::now();
  if (last && last->name == name && last->fmt == fmt && withinShare(*last) &&
      (last->head.kind == baseKind::copy || fileUnchanged(store, *last->file))) {
    const std::vector<LineList::change> changes =
        journalChanges(lines, last->lines, lines.changesSince(last->lines));
    auto next = std::make_shared<copyTrail>(*last);
    next->lines = lines;
    if (changes.empty()) return next;  // the same text again
    if (fewChanges(lines, last->lines, changes)) {
      std::vector<baseCheck> checks;
      if (last->head.kind == baseKind::file) {
        checks = fileChecks(last->file->lines, lines, fmt, last->checks);
      }
      const std::string record = changeRecord(last->head, lines, last->lines, changes, checks);
      if (!record.empty()) {
        // On failure (the journal was replaced or removed, or cannot be written) the journal is
        // begun again.
        if (auto size = store.AppendRecovery(name, last->head, last->size, record)) {
          next->size = *size;
          ++next->records;
          next->checks.insert(next->checks.end(), checks.begin(), checks.end());
          return next;
        }
      }
    }
  }
  // A journal on the file as it was read, which needs no base of its own yet. (Read back, the file
  // is decoded and written again as a save would: the lines of a file are always found again by
  // its line feeds, and a change that would write one of its own inside a line gets no record.)
  if (file && file->path == name && file->fmt == fmt && fileUnchanged(store, *file)) {
    const std::vector<LineList::change> changes =
        journalChanges(lines, file->lines, lines.changesSince(file->lines));
    if (fewChanges(lines, file->lines, changes)) {
      journalHead head;
      head.kind = baseKind::file;
      head.seq = copySeq();
      head.nonce = randomNonce();
      head.fmt = fmt;
      head.lines = file->lines.size();
      head.file = fileRefOf(*file);
      std::vector<baseCheck> checks = fileChecks(file->lines, lines, fmt, {});
      const std::string record = changeRecord(head, lines, file->lines, changes, checks);
      if (!record.empty()) {
        auto size = store.StartRecovery(name, head, record);
        if (!size) return std::unexpected(size.error());
        auto next = std::make_shared<copyTrail>();
        next->name = name;
        next->fmt = fmt;
        next->lines = lines;
        next->head = head;
        next->size = *size;
        next->records = 1;
        next->file = std::move(file);
        next->checks = std::move(checks);
        next->begun = now;
        return next;
      }
    }
  }
  return std::shared_ptr<const copyTrail>();
}

bool baseWanted(const copyTrail& trail, std::chrono::system_clock::time_point now) {
  return !withinShare(trail) ||
         (trail.head.kind == baseKind::file && now - trail.begun >= fileBaseAge);
}

base::Result<std::shared_ptr<const copyTrail>> switchCopy(RecoveryJournal& store, journalHead head,
                                                          const std::string& name,
                                                          const LineList& was,
                                                          const LineList& lines,
                                                          const format& fmt) {
  // Begun now: it holds the text of now, later than a whole copy written since the base began.
  head.seq = copySeq();
  const std::vector<LineList::change> changes = journalChanges(lines, was, lines.changesSince(was));
  const std::string record =
      changes.empty() ? std::string() : changeRecord(head, lines, was, changes);
  auto size = store.StartRecovery(name, head, record);
  if (!size) return std::unexpected(size.error());
  auto next = std::make_shared<copyTrail>();
  next->name = name;
  next->fmt = fmt;
  // A change the journal cannot take leaves it at the base's text, for the next copy to write.
  next->lines = changes.empty() || !record.empty() ? lines : was;
  next->head = head;
  next->size = *size;
  next->records = record.empty() ? 0 : 1;
  next->begun = std::chrono::system_clock::now();
  return next;
}

base::Status wholeCopy(RecoveryStore* store, const std::string& name, const LineList& lines,
                       const format& fmt) {
  if (auto* stream = dynamic_cast<StreamWriter*>(store)) {
    return stream->SaveRecoveryFrom(name, linesSource(lines, fmt));
  }
  return store->SaveRecovery(name, fileBytes(lines.joined(), fmt));
}

base::Result<std::shared_ptr<const copyTrail>> writeCopy(
    RecoveryStore* store, std::shared_ptr<const copyTrail> last, const std::string& name,
    const LineList& lines, const format& fmt, bool large, std::shared_ptr<const fileText> file) {
  auto* journal = dynamic_cast<RecoveryJournal*>(store);
  if (large && journal) {
    auto appended = appendCopy(*journal, std::move(last), name, lines, fmt, std::move(file));
    if (!appended || *appended) return appended;
    auto head = journal->WriteRecoveryBase(name, linesSource(lines, fmt), fmt, lines.size());
    if (!head) return std::unexpected(head.error());
    // A document that cannot be journaled got a whole copy.
    if (!*head) return std::shared_ptr<const copyTrail>();
    return switchCopy(*journal, **head, name, lines, lines, fmt);
  }
  if (auto st = wholeCopy(store, name, lines, fmt); !st) return std::unexpected(st.error());
  return std::shared_ptr<const copyTrail>();
}

std::string copyShown(const std::string& name) {
  return untitledId(name).empty() ? name : "an untitled document";
}

std::string localStamp(std::chrono::system_clock::time_point t) {
  const std::time_t when = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &when);
#else
  localtime_r(&when, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

std::vector<std::string> listLines(const std::vector<copyInfo>& copies) {
  std::vector<std::string> out;
  for (const copyInfo& c : copies) {
    const bool several =
        !c.path.empty() && std::count_if(copies.begin(), copies.end(),
                                         [&](const copyInfo& o) { return o.path == c.path; }) > 1;
    std::string line;
    if (c.damaged) {
      line = (c.path.empty() ? std::string("a copy whose name cannot be read") : c.path) +
             "  (damaged; kept as " + c.file + ")";
    } else if (c.path.empty()) {
      line = "untitled, started " + localStamp(c.started);
      if (!c.firstLine.empty()) line += ": " + c.firstLine;
      line += "  (edit /RECOVER " + c.id + ")";
    } else {
      line = c.path;
      if (c.live) {
        line += "  (open in another editor";
        if (c.process > 0) line += ", process " + std::to_string(c.process);
        line += ")";
      } else if (several) {
        line += "  (written " + localStamp(c.written) + ": edit /RECOVER " + c.id + ")";
      }
    }
    out.push_back(std::move(line));
  }
  return out;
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
    auto* journal = dynamic_cast<RecoveryJournal*>(store);
    if (base && journal) {
      auto wrote = journal->WriteRecoveryBase(name, linesSource(lines, fmt), fmt, lines.size());
      if (wrote) {
        head = *wrote;
      } else {
        result = std::unexpected(wrote.error());
      }
    } else {
      result = wholeCopy(store, name, lines, fmt);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory on this thread would end the program, and the changes with it.
    result = base::fail("not enough memory for a copy of " + copyShown(name));
  }
  finished = std::chrono::system_clock::now();
  done.store(true, std::memory_order_release);
}

copyJob::~copyJob() {
  if (worker.joinable()) worker.join();
}

}  // namespace editor
