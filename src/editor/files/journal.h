// The recovery copy of a large document as a base and a journal. Rewriting a copy of hundreds of
// megabytes once a second, while the user types a few characters, costs the disk and the battery
// what the whole file costs. So the copy is kept as a base (the bytes a save would have written at
// one moment, in the ordinary copy file) and a journal beside it: a header that names the base by
// its size and digest, then records, each replacing ranges of lines by new ones, or bytes within
// a long line (so typing in a line of a hundred megabytes costs a few bytes too). A record is
// framed by its length and sealed by a SHA-256 that also covers the journal's random id, so a
// record cut at any byte, or one from another editor's journal, is seen and nothing after it used.
//
// A new base (the first one, and whenever the journal has grown past a share of the base) goes to
// a temporary file and is renamed into place; before the rename the old journal is told which base
// takes its place, so a copy read between the two renames is still whole. A base that fits neither
// its journal nor such a note is refused: it cannot be told from a damaged one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sha256.h"
#include "editor/core/buffer.h"
#include "editor/files/fileformat.h"
#include "editor/files/files.h"

namespace editor {

// baseId names a base by its size and a digest of its bytes.
struct baseId {
  std::uint64_t size = 0;
  base::Sha256Digest digest{};
  friend bool operator==(const baseId&, const baseId&) = default;
};

// baseHasher takes a base's bytes in blocks of any size as they are written and gives its id, and
// counts its line feeds on the way (see journalSafe).
class baseHasher {
 public:
  void add(std::string_view bytes);
  baseId finish();
  std::uint64_t lineFeeds() const { return feeds_; }

 private:
  void seal();
  std::string chunk_;
  std::string sums_;
  std::uint64_t size_ = 0;
  std::uint64_t feeds_ = 0;
};
baseId idOf(std::string_view bytes);

// What a journal's header says.
struct journalHead {
  baseId base;
  std::array<std::uint8_t, 16> nonce{};  // this journal's own id, random
  format fmt;
  std::uint64_t lines = 0;  // lines of the base
  friend bool operator==(const journalHead&, const journalHead&) = default;
};
std::string encodeHead(const journalHead& h);
inline constexpr std::size_t headSize = 16 + 8 + 32 + 16 + 1 + 8 + 32;

// A changed line at least this long (before or after) is recorded as the bytes that differ, so
// that typing in a line of a hundred megabytes writes a few bytes, not the line. inLine: c is
// such a change, a line changed into one line.
inline constexpr std::size_t inLineMin = 1024;
bool inLine(const LineList& lines, const LineList& before, const LineList::change& c);

// journalChanges: the changes (LineList::changesSince(before)) as the journal records them: a
// range that holds a long line is split where lines pair up at its ends, so that a long line that
// changed is a change of its own (inLine) and lines left equal are left out.
std::vector<LineList::change> journalChanges(const LineList& lines, const LineList& before,
                                             const std::vector<LineList::change>& changes);

// changeRecord: the changes (LineList::changesSince(before)) that make the text the journal holds
// into lines, in one record, so that a copy is read back with all of them or none. A long line
// changed into one line is recorded as the bytes between the parts the two share at their ends.
// Empty when a changed line would give a line feed byte of its own in the document's encoding
// (see journalSafe): such a change needs a new base.
std::string changeRecord(const journalHead& h, const LineList& lines, const LineList& before,
                         const std::vector<LineList::change>& changes);
// supersedeRecord tells the readers of a journal that the base `next` replaces its own.
std::string supersedeRecord(const journalHead& h, const baseId& next);

// journalSafe: a base of `lines` lines that holds `feeds` line feed bytes can be journaled, that
// is, its lines are found again by splitting it at line feeds. (A character that code page 437
// writes as the line feed byte would shift every line after it.)
bool journalSafe(std::uint64_t lines, std::uint64_t feeds, const format& fmt);

// journalEnd reads a journal's header and finds where its whole records end; none when the
// header is damaged.
struct journalTail {
  journalHead head;
  std::uint64_t size = 0;
};
std::optional<journalTail> journalEnd(std::string_view journal);

// replayJournal gives the bytes of the document that the base and its journal hold: the base with
// every whole record applied in order. A journal that is not the base's and names no later base
// in its place is refused, as is one whose header is damaged.
base::Result<std::string> replayJournal(std::string_view base, std::string_view journal,
                                        const std::string& name);

// RecoveryJournal is a RecoveryStore that can keep a document's copy as a base and a journal.
class RecoveryJournal {
 public:
  virtual ~RecoveryJournal() = default;
  // SaveRecoveryBase writes a new base from src, of a document of `lines` lines in fmt, and an
  // empty journal for it; gives the journal's header and its size. A document that cannot be
  // journaled (see journalSafe) gets a whole copy and no journal: journaled is then false.
  struct started {
    journalHead head;
    std::uint64_t size = 0;
    bool journaled = false;
  };
  virtual base::Result<started> SaveRecoveryBase(const std::string& path, const byteSource& src,
                                                 const format& fmt, std::uint64_t lines) = 0;
  // AppendRecovery adds a record to the journal that `head` begins, whose whole records end at
  // `size`; gives the new size. Fails, appending nothing, when the journal on disk is no longer
  // that one (another editor wrote its own copy, or the copy was removed).
  virtual base::Result<std::uint64_t> AppendRecovery(const std::string& path,
                                                     const journalHead& head, std::uint64_t size,
                                                     std::string_view record) = 0;
};

}  // namespace editor
