// The recovery copy of a large document as a base and a journal. Rewriting a copy of hundreds of
// megabytes once a second, while the user types a few characters, costs the disk and the battery
// what the whole file costs. So the copy is kept as a base and a journal beside it: a header that
// names the base, then records, each replacing ranges of lines by new ones, or bytes within a
// long line (so typing in a line of a hundred megabytes costs a few bytes too).
//
// The base is one of two things. A base file: the bytes a save would have written at one moment,
// named by its size and digest, written in the background while the journal goes on. Or the
// document's own file on disk, as long as it is unchanged since it was read: named by its path,
// size and time, and each record carries digests of the parts of it that the changes touch, so
// that a file changed since is seen even where its size and time were kept. The first copy of a
// document of any size is then a journal of a few bytes, written at once.
//
// A record is framed by a mark and its length and sealed by a SHA-256 that also covers the
// journal's header, so a record cut at any byte, or one from another editor's journal, is seen and
// nothing after it used. A record that is whole but does not match its seal, or that is followed
// by records that do, is damage rather than a write cut short by a crash: the reader says how many
// records it could not read.
//
// A journal is replaced as a whole, never rewritten in place: a new base goes to a file of its own,
// and the journal that uses it replaces the old journal in one rename, with a first record that
// brings it up to the text of that moment.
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

// What a journal's changes apply to.
enum class baseKind : std::uint8_t {
  copy = 0,  // a base file of the store's
  file = 1,  // the document's file on disk, unchanged since it was read
};

// The document's file as it was read: its path, its size and its modification time in
// nanoseconds.
struct fileRef {
  std::string path;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  friend bool operator==(const fileRef&, const fileRef&) = default;
};

// What a journal's header says.
struct journalHead {
  baseKind kind = baseKind::copy;
  // When the copy began (see copySeq): of a whole copy and a journal found together, the later.
  std::uint64_t seq = 0;
  std::array<std::uint8_t, 16> nonce{};  // this journal's own id, random
  format fmt;
  std::uint64_t lines = 0;  // lines of the base
  baseId base;              // kind copy: the base's bytes
  std::uint64_t gen = 0;    // kind copy: which of the store's base files holds them
  fileRef file;             // kind file
  // The format the journal was read in: 1 and 2 are older editors' (whose base is always the
  // copy file beside them); what this editor writes is 3.
  int version = 3;
  friend bool operator==(const journalHead&, const journalHead&) = default;
};
std::string encodeHead(const journalHead& h);

// The numbers of the journal's and the copies' formats: eight bytes, the lowest first. getU64
// reads one at `at`, at least 8 bytes before the end of s.
void putU64(std::string& out, std::uint64_t v);
std::uint64_t getU64(std::string_view s, std::size_t at);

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

// baseCheck: the digest of `len` bytes of a journal's base from byte `from` of its line `line`
// on. Records on a file carry them for the parts of the file their changes touch.
struct baseCheck {
  std::uint64_t line = 0, from = 0, len = 0;
  base::Sha256Digest digest{};
  friend bool operator==(const baseCheck&, const baseCheck&) = default;
};
// fileChecks: the checks of the parts of `base` (the lines of the file as read, written in fmt)
// that lines differ from, with a little of what lies beside them, leaving out those in `done`.
std::vector<baseCheck> fileChecks(const LineList& base, const LineList& lines, const format& fmt,
                                  const std::vector<baseCheck>& done);

// changeRecord: the changes (LineList::changesSince(before)) that make the text the journal holds
// into lines, in one record, so that a copy is read back with all of them or none, with the checks
// of the base it carries. A long line changed into one line is recorded as the bytes between the
// parts the two share at their ends. Empty when a changed line would give a line feed byte of its
// own in the document's encoding (see journalSafe): such a change needs a new base.
std::string changeRecord(const journalHead& h, const LineList& lines, const LineList& before,
                         const std::vector<LineList::change>& changes,
                         const std::vector<baseCheck>& checks = {});

// journalSafe: a base of `lines` lines that holds `feeds` line feed bytes can be journaled, that
// is, its lines are found again by splitting it at line feeds. (A character that code page 437
// writes as the line feed byte would shift every line after it.)
bool journalSafe(std::uint64_t lines, std::uint64_t feeds, const format& fmt);

// readHead reads a journal's header: none when it is damaged or of no format known here.
// headBytes gives its size.
std::optional<journalHead> parseHead(std::string_view journal, std::size_t* headBytes = nullptr);

// journalEnd finds where a journal's whole records end, and how many records damage keeps from
// being read; none when the header is damaged.
struct journalTail {
  journalHead head;
  std::uint64_t size = 0;    // the end of the whole records: where the next one goes
  std::uint64_t unread = 0;  // records after a damaged one
};
std::optional<journalTail> journalEnd(std::string_view journal);

// replayJournal gives the bytes of the document that the base and its journal hold: the base with
// every whole record applied in order. `unread` counts the records that damage kept out. The
// failure is the damage that makes the copy useless: a header that cannot be read, a base that is
// not the journal's (and is named by no later base in its place, for a journal of an older
// editor), a check of the file that fails, a change that does not fit.
struct replayed {
  std::string bytes;
  std::uint64_t unread = 0;
};
base::Result<replayed> replayJournal(std::string_view base, std::string_view journal);

// RecoveryJournal is a RecoveryStore that can keep a document's copy as a base and a journal.
class RecoveryJournal {
 public:
  virtual ~RecoveryJournal() = default;
  // WriteRecoveryBase writes a new base file for the copy of path from src (the bytes of a
  // document of `lines` lines in fmt), which no journal uses yet; gives the header of a journal
  // on it, or none when the document cannot be journaled (see journalSafe). May run on a thread
  // of its own.
  virtual base::Result<std::optional<journalHead>> WriteRecoveryBase(const std::string& path,
                                                                     const byteSource& src,
                                                                     const format& fmt,
                                                                     std::uint64_t lines) = 0;
  // StartRecovery makes the copy of path a journal of head (on a base file WriteRecoveryBase
  // wrote, or on the file) holding `first`, in place of whatever copy there was, in one step;
  // base files no longer used are removed. Gives the journal's size.
  virtual base::Result<std::uint64_t> StartRecovery(const std::string& path,
                                                    const journalHead& head,
                                                    std::string_view first) = 0;
  // AppendRecovery adds a record to the journal that `head` begins, whose whole records end at
  // `size`; gives the new size. Fails, appending nothing, when the journal on disk is no longer
  // that one (a whole copy took its place, or the copy was removed).
  virtual base::Result<std::uint64_t> AppendRecovery(const std::string& path,
                                                     const journalHead& head, std::uint64_t size,
                                                     std::string_view record) = 0;
};

// copySeq: a number that grows with every copy this process begins (the time in nanoseconds,
// and never the same twice), which tells the later of two copies.
std::uint64_t copySeq();

// A new journal's id.
std::array<std::uint8_t, 16> randomNonce();

}  // namespace editor
