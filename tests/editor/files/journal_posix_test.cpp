// Copies of large documents kept as a base and a journal of changed lines: what is read back is
// always the document as some completed copy held it, whatever was cut short or replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "editor/editor.h"
#include "editor/files/journal.h"
#include "editor/files/linewriter.h"
#include "editor/files/osfiles.h"
#include "editor/files/recovery_copy.h"
#include "support/scripted_screen.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testsupport::TempDir;

std::string bytesOf(const LineList& lines, const format& fmt) {
  std::string out;
  writeLines(lines, fmt, [&](std::string_view b) {
    out.append(b);
    return true;
  });
  return out;
}

std::string numbered(int n, std::string_view extra = "") {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i) text += '\n';
    text += "line " + std::to_string(i);
    if (i % 7 == 0) text += extra;
  }
  return text;
}

// A few random edits of the kinds the editor makes: a line replaced, lines inserted, removed.
void edit(LineList& l, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < edits; ++k) {
    const std::size_t at = l.size() ? rng() % l.size() : 0;
    switch (rng() % 4) {
      case 0:
      case 1:
        l.set(at, Line(U"typed \u00e9 " + std::u32string(1, U'a' + rng() % 26)));
        break;
      case 2:
        l.insert(at, std::vector<Line>(1 + rng() % 3, Line(U"new")));
        break;
      default:
        if (l.size() > 2) l.erase(at, std::min(l.size(), at + 1 + rng() % 3));
    }
  }
}

// A long line of every kind of character: Latin-1, wide, combining, astral, tabs, a stray byte
// (one byte in a file). The places a journal records within it are bytes, which depend on the
// encoding of everything before them.
std::u32string mixed(std::mt19937& rng, std::size_t n) {
  static constexpr char32_t alphabet[] = {U'a',      U'b',      U' ',          U'\t',    U'\u00e9',
                                          U'\u65e5', U'\u0301', U'\U0001F600', U'\xDCE9'};
  std::u32string s;
  while (s.size() < n) {
    const std::size_t run = 1 + rng() % 200;
    const char32_t r = alphabet[rng() % std::size(alphabet)];
    for (std::size_t k = 0; k < run && s.size() < n; ++k)
      s.push_back(rng() % 4 == 0 ? r : U'a' + static_cast<char32_t>(rng() % 26));
  }
  return s;
}

// An edit within line k the way typing makes one: the line rebuilt from slices of itself (which
// share its pieces) and a few new code points, at its start, its end, a piece's edge or anywhere.
void editWithin(LineList& l, std::size_t k, std::mt19937& rng) {
  const Line line = l[k];
  std::size_t at = rng() % (line.size() + 1);
  switch (rng() % 4) {
    case 0:
      at = 0;
      break;
    case 1:
      at = line.size();
      break;
    case 2:
      at = line.piece(rng() % line.pieceCount()).start;
      break;
    default:
      break;
  }
  const std::size_t removed =
      rng() % 3 == 0 ? std::min<std::size_t>(line.size() - at, rng() % 6) : 0;
  const std::u32string typed = removed && rng() % 2 ? U"" : mixed(rng, 1 + rng() % 3);
  l.set(k, Line::concat({line.slice(0, at), Line(typed), line.slice(at + removed)}));
}

std::vector<Line> vec(const LineList& l) {
  std::vector<Line> out;
  l.each(0, l.size(), [&](std::size_t, const Line& line) { out.push_back(line); });
  return out;
}

// apply makes before into now by the changes, as a journal's reader does.
std::vector<Line> apply(const LineList& before, const LineList& now,
                        const std::vector<LineList::change>& changes) {
  std::vector<Line> out = vec(before);
  for (const LineList::change& c : changes) {
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(c.from),
              out.begin() + static_cast<std::ptrdiff_t>(c.from + c.beforeTo - c.beforeFrom));
    std::vector<Line> in;
    for (std::size_t i = c.from; i < c.to; ++i)
      in.push_back(now[i]);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(c.from), in.begin(), in.end());
  }
  return out;
}

TEST(LineListDiff, TheChangesMakeTheEarlierListIntoTheLaterOne) {
  const LineList start = LineList::fromText(numbered(200'000));
  for (unsigned seed = 0; seed < 20; ++seed) {
    std::mt19937 rng(seed);
    LineList before = start;
    for (int r = 0; r < 3; ++r)
      edit(before, rng);
    LineList now = before;
    edit(now, rng);
    const auto changes = now.changesSince(before);
    ASSERT_EQ(apply(before, now, changes), vec(now)) << seed;
    // Only about what changed: the lines of the leaf blocks the few edits touched, not the
    // document.
    std::size_t lines = 0;
    for (const auto& c : changes) {
      lines += c.to - c.from;
      if (c.to > c.from && c.beforeTo > c.beforeFrom) {
        EXPECT_FALSE(now[c.from] == before[c.beforeFrom]) << seed;
        EXPECT_FALSE(now[c.to - 1] == before[c.beforeTo - 1]) << seed;
      }
    }
    EXPECT_LE(lines, 4u * 2 * 1024) << seed;
  }
}

TEST(LineListDiff, EqualTextInOtherNodesIsNoChange) {
  const LineList a = LineList::fromText(numbered(3000));
  const LineList b = LineList::fromText(numbered(3000));
  EXPECT_TRUE(b.changesSince(a).empty());
  ASSERT_EQ(LineList().changesSince(a).size(), 1u);
  EXPECT_EQ(LineList().changesSince(a)[0].beforeTo, 3000u);
  EXPECT_EQ(a.changesSince(LineList())[0].to, 3000u);
}

class JournalStore : public testing::Test {
 protected:
  TempDir dir;
  OSFiles files{dir / "rec"};
  const std::string doc = dir / "big.txt";

  std::string journalFile() { return files.recoveryPath(doc)->journal; }
  std::string copyFile() { return files.recoveryPath(doc)->copy; }
  std::string baseFile(const journalHead& h) {
    auto p = files.recoveryPath(doc);
    return p->dir + "/" + p->stem + "." + std::to_string(h.gen) + ".base";
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void spill(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string loaded() { return files.LoadRecovery(doc).value_or("?"); }

  struct journal {
    journalHead head;
    std::uint64_t size = 0;
  };
  // start writes a base of lines and an empty journal on it; append writes the change from
  // `last` to lines.
  journal start(const LineList& lines, const format& fmt) {
    auto h = files.WriteRecoveryBase(doc, linesSource(lines, fmt), fmt, lines.size());
    EXPECT_TRUE(h && *h);
    journal j;
    if (!h || !*h) return j;
    j.head = **h;
    j.head.seq = copySeq();
    auto size = files.StartRecovery(doc, j.head, "");
    EXPECT_TRUE(size);
    j.size = size.value_or(0);
    return j;
  }
  std::string append(journal& j, const LineList& last, const LineList& lines) {
    std::string rec = changeRecord(j.head, lines, last, lines.changesSince(last));
    EXPECT_FALSE(rec.empty());
    auto size = files.AppendRecovery(doc, j.head, j.size, rec);
    EXPECT_TRUE(size) << (size ? "" : size.error().text);
    j.size = size.value_or(j.size);
    return rec;
  }
};

format fmtOf(encoding enc, bool bom, bool crlf, bool finalNL, bool fresh = false) {
  format f;
  f.enc = enc;
  f.bom = bom;
  f.crlf = crlf;
  f.finalNL = finalNL;
  f.fresh = fresh;
  return f;
}

format mixedEndings(format f) {
  f.mixed = true;
  f.mostCRLF = true;
  return f;
}

TEST_F(JournalStore, WhatIsReadBackIsWhatASaveWouldWriteInEveryFormat) {
  const struct {
    const char* name;
    format fmt;
  } cases[] = {
      {"UTF-8, LF, final line end", fmtOf(encoding::utf8, false, false, true)},
      {"UTF-8, no final line end", fmtOf(encoding::utf8, false, false, false)},
      {"UTF-8 with mark, CR LF", fmtOf(encoding::utf8, true, true, true)},
      {"code page 437, CR LF, no final line end", fmtOf(encoding::cp437, false, true, false)},
      {"UTF-8, lines ending both ways", mixedEndings(fmtOf(encoding::utf8, false, false, true))},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Some lines end with a stray byte, some with a CR (the CR of a CR LF, with mixed endings).
    LineList lines = LineList::fromText(numbered(4000, " \u00e9\u00e8\xE9\r"));
    auto j = start(lines, tc.fmt);
    std::mt19937 rng(7);
    for (int round = 0; round < 25; ++round) {
      const LineList last = lines;
      edit(lines, rng);
      append(j, last, lines);
      ASSERT_EQ(loaded(), bytesOf(lines, tc.fmt)) << round;
    }
    // Down to one empty line and back.
    const LineList last = lines;
    lines.erase(1, lines.size());
    lines.set(0, Line());
    append(j, last, lines);
    EXPECT_EQ(loaded(), bytesOf(lines, tc.fmt));
  }
}

TEST_F(JournalStore, TypingInLongLinesIsReadBackAsASaveWouldWriteItInEveryFormat) {
  const struct {
    const char* name;
    format fmt;
  } cases[] = {
      {"UTF-8, LF, final line end", fmtOf(encoding::utf8, false, false, true)},
      {"UTF-8 with mark, CR LF, no final line end", fmtOf(encoding::utf8, true, true, false)},
      // Wide and astral characters are "?" here: one byte each all the same.
      {"code page 437, CR LF, final line end", fmtOf(encoding::cp437, false, true, true)},
      {"code page 437, LF, no final line end", fmtOf(encoding::cp437, false, false, false)},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::mt19937 rng(5);
    // Long lines first and last (beside the mark and the final line end), short ones between.
    LineList lines(std::vector<Line>{Line::concat({Line(mixed(rng, 300'000))}), Line(U"short"),
                                     Line(U"\u00e9t\u00e9"),
                                     Line::concat({Line(mixed(rng, 90'000))})});
    auto j = start(lines, tc.fmt);
    const std::uint64_t base = std::filesystem::file_size(baseFile(j.head));
    for (int round = 0; round < 30; ++round) {
      const LineList last = lines;
      // One place in each long line at most: a copy records one range within a line, so two
      // places typed in one line between two copies cost the text between them.
      bool typedIn[2] = {false, false};
      for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k) {
        std::vector<std::size_t> longOnes;
        lines.each(0, lines.size(), [&](std::size_t i, const Line& l) {
          if (l.size() >= inLineMin) longOnes.push_back(i);
        });
        switch (rng() % 6) {
          case 0:  // lines inserted before the long ones move them
            lines.insert(rng() % 2 ? 1 : 0, {Line(U"new \U0001F600")});
            break;
          case 1:
            if (lines[lines.size() / 2].size() < inLineMin) {
              lines.set(lines.size() / 2, Line(U"changed \u65e5"));
            }
            break;
          default:
            if (const std::size_t which = rng() % 2; !typedIn[which]) {
              editWithin(lines, longOnes[which], rng);
              typedIn[which] = true;
            }
        }
      }
      append(j, last, lines);
      ASSERT_EQ(loaded(), bytesOf(lines, tc.fmt)) << round;
    }
    // What changed, not the lines it changed in.
    EXPECT_LT(std::filesystem::file_size(journalFile()), base / 20);
  }
}

// A journal of four records, cut at every record boundary and at every byte, and with one byte of
// it flipped anywhere: a cut gives the copy before the record it cut (a copy that was being
// written when the editor died); a flipped byte is damage, which says how many records could not
// be read and gives the text before them.
TEST_F(JournalStore, CutsAndFlippedBytesGiveTheCopyBeforeThemAndDamageIsCounted) {
  const format fmt = fmtOf(encoding::utf8, false, true, true);
  std::mt19937 rng(3);
  LineList lines = LineList::fromText(numbered(3000));
  lines.set(1500, Line::concat({Line(mixed(rng, 100'000))}));
  auto j = start(lines, fmt);
  // The states, and where each record ends.
  std::vector<LineList> held{lines};
  std::vector<std::string> states{bytesOf(lines, fmt)};
  std::vector<std::size_t> ends{static_cast<std::size_t>(j.size)};
  const std::function<void(LineList&)> changes[] = {
      [](LineList& l) { l.set(10, Line(U"first change")); },
      [](LineList& l) {
        l.insert(2000, {Line(U"second"), Line(U"change")});
      },
      [](LineList& l) {
        const Line was = l[1500];
        l.set(1500,
              Line::concat({was.slice(0, 70'000), Line(U"\u65e5\U0001F600"), was.slice(70'003)}));
        l.set(1501, Line(U"beside"));
      },
      [](LineList& l) { l.erase(5, 9); },
  };
  for (const auto& change : changes) {
    const LineList last = lines;
    change(lines);
    append(j, last, lines);
    held.push_back(lines);
    states.push_back(bytesOf(lines, fmt));
    ends.push_back(static_cast<std::size_t>(j.size));
  }
  const std::string whole = slurp(journalFile());
  ASSERT_EQ(whole.size(), ends.back());
  const std::size_t records = ends.size() - 1;
  auto load = [&] { return files.LoadCopy(files.RecoveryCopies().value().at(0).id, nullptr); };
  // The record a byte is in: 0 for the header.
  auto recordOf = [&](std::size_t at) {
    std::size_t k = 0;
    while (k < ends.size() && at >= ends[k])
      ++k;
    return k;
  };
  for (std::size_t cut = ends[0]; cut <= whole.size(); ++cut) {
    spill(journalFile(), whole.substr(0, cut));
    auto got = load();
    ASSERT_TRUE(got) << cut;
    std::size_t k = 0;
    while (k < records && ends[k + 1] <= cut)
      ++k;
    ASSERT_FALSE(got->damage) << "cut at " << cut << ": " << *got->damage;
    ASSERT_EQ(got->bytes, states[k]) << "cut at " << cut;
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
    spill(journalFile(), flipped);
    auto got = load();
    ASSERT_TRUE(got) << at;
    const std::size_t k = recordOf(at);
    if (k == 0) {
      ASSERT_TRUE(got->damage) << "a damaged header, byte " << at;
      EXPECT_EQ(got->unread, 0u);
      continue;
    }
    ASSERT_EQ(got->bytes, states[k - 1]) << "byte " << at;
    // The last record's mark or length changed may look like a write cut short, which it may be.
    const bool mayBeCut = k == records && at < ends[k - 1] + 13;
    if (mayBeCut && !got->damage) continue;
    ASSERT_TRUE(got->damage) << "byte " << at;
    EXPECT_EQ(got->unread, records - k + 1) << "byte " << at;
    EXPECT_NE(got->damage->find("could not be read"), std::string::npos) << *got->damage;
  }
  // The next record goes where the cut one began, not after it.
  spill(journalFile(), whole.substr(0, whole.size() - 3));
  j.size = ends[records - 1];
  LineList again = held[records - 1];
  again.set(0, Line(U"again"));
  append(j, held[records - 1], again);
  EXPECT_EQ(loaded(), bytesOf(again, fmt));
}

// The journals of older editors: the first format knew only changes of whole lines, the second
// had no marks before its records, no checks and no base but the copy file; both kept their copy
// under the path's hash alone, with an owner file. They are read, with a later base that one of
// them names in its own base's place.
std::string olderFormat(std::string_view j, int version) {
  auto u64 = [](std::string_view s, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
      v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
  };
  auto put = [](std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
      out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto digest = [](std::string_view s) {
    const auto d = base::sha256(s);
    return std::string(reinterpret_cast<const char*>(d.data()), d.size());
  };
  std::size_t headBytes = 0;
  journalHead h = parseHead(j, &headBytes).value();
  h.version = version;
  std::string out = encodeHead(h);
  for (std::size_t at = headBytes; at < j.size();) {
    const auto len = static_cast<std::size_t>(u64(j, at + 5));
    std::string_view p = j.substr(at + 13, len);
    std::string payload;
    const std::uint64_t n = u64(p, 0);
    payload.append(p.substr(0, 8));
    p.remove_prefix(8);
    for (std::uint64_t k = 0; k < n; ++k) {
      const auto bytes = static_cast<std::size_t>(u64(p, 25));
      if (version == 1) {
        EXPECT_EQ(p[0], 0) << "a change within a line";
      }
      payload.append(p.substr(version == 1 ? 1 : 0, (version == 1 ? 32 : 33) + bytes));
      p.remove_prefix(33 + bytes);
    }
    EXPECT_EQ(p, std::string(8, '\0')) << "checks";
    std::string framed(1, '\1');
    put(framed, payload.size());
    framed += payload;
    std::string sealed(reinterpret_cast<const char*>(h.nonce.data()), h.nonce.size());
    sealed.append(reinterpret_cast<const char*>(h.base.digest.data()), h.base.digest.size());
    out += framed + digest(sealed + framed);
    at += 13 + len + 32;
  }
  return out;
}

TEST_F(JournalStore, CopiesOfOlderEditorsAreRead) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  LineList lines = LineList::fromText(numbered(3000));
  auto j = start(lines, fmt);
  const std::string base = bytesOf(lines, fmt);
  const LineList first = lines;
  lines.set(5, Line(U"changed"));
  lines.insert(9, {Line(U"new")});
  append(j, first, lines);
  const std::string journal = slurp(journalFile());
  ASSERT_TRUE(files.RemoveRecovery(doc));

  // An older editor's set: the path's hash alone, the name file holding the path.
  const std::string stem = files.recoveryPath(doc)->stem.substr(0, 32);
  dir.put("rec/" + stem + ".path", doc);
  dir.put("rec/" + stem + ".owner", "999999999 1");
  dir.put("rec/" + stem + ".ter", base);
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    const std::string old = olderFormat(journal, version);
    dir.put("rec/" + stem + ".jnl", old);
    EXPECT_EQ(loaded(), bytesOf(lines, fmt));
    auto listed = files.RecoveryCopies();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].path, doc);
    EXPECT_EQ((*listed)[0].id, stem.substr(0, 8));
    EXPECT_FALSE((*listed)[0].live);
    // A record cut short is dropped whole.
    dir.put("rec/" + stem + ".jnl", old.substr(0, old.size() - 1));
    EXPECT_EQ(loaded(), bytesOf(first, fmt));
  }
  // Stopped between the rename of a new base and that of its journal: the old journal was told.
  const std::string next = bytesOf(lines, fmt);
  dir.put("rec/" + stem + ".ter", next);
  std::string told = olderFormat(journal, 2);
  {
    std::size_t headBytes = 0;
    const journalHead h = parseHead(told, &headBytes).value();
    std::string payload;
    const baseId id = idOf(next);
    for (int i = 0; i < 8; ++i)
      payload.push_back(static_cast<char>(id.size >> (8 * i)));
    payload.append(reinterpret_cast<const char*>(id.digest.data()), 32);
    std::string framed(1, '\2');
    for (int i = 0; i < 8; ++i)
      framed.push_back(static_cast<char>(std::uint64_t{payload.size()} >> (8 * i)));
    framed += payload;
    std::string sealed(reinterpret_cast<const char*>(h.nonce.data()), 16);
    sealed.append(reinterpret_cast<const char*>(h.base.digest.data()), 32);
    const auto d = base::sha256(sealed + framed);
    told += framed + std::string(reinterpret_cast<const char*>(d.data()), 32);
  }
  dir.put("rec/" + stem + ".jnl", told);
  EXPECT_EQ(loaded(), next);
  // A base that fits neither its journal nor such a note is damage.
  dir.put("rec/" + stem + ".jnl", olderFormat(journal, 2));
  auto refused = files.LoadRecovery(doc);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text,
            "The recovery copy of " + doc + " is damaged: its base does not match its journal");
}

TEST_F(JournalStore, ACutOrChangedBaseIsDamage) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  const LineList lines = LineList::fromText(numbered(3000));
  const auto j = start(lines, fmt);
  const std::string base = slurp(baseFile(j.head));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut", base.substr(0, base.size() / 2)},
      {"its trailer cut", base.substr(0, base.size() - 1)},
      {"a byte changed", std::string(base).replace(100, 1, "#")},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    spill(baseFile(j.head), tc.bytes);
    auto got = files.LoadRecovery(doc);
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().text.find("The recovery copy of " + doc + " is damaged: "),
              std::string::npos)
        << got.error().text;
  }
}

// A journal that cannot be used (its base is gone) leaves the whole copy made before it: given as
// the text before the changes that could not be read.
TEST_F(JournalStore, AJournalThatCannotBeReadLeavesTheWholeCopyBeforeIt) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  ASSERT_TRUE(files.SaveRecovery(doc, "whole\n"));
  const std::string whole = slurp(copyFile());
  const auto j = start(LineList::fromText(numbered(3000)), fmt);
  spill(copyFile(), whole);
  std::filesystem::remove(baseFile(j.head));
  auto got = files.LoadCopy(files.RecoveryCopies().value().at(0).id, nullptr);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, "whole\n");
  EXPECT_EQ(got->unread, 1u);
  EXPECT_EQ(got->damage.value_or(""),
            "the changes since its last whole copy could not be read (the base of its journal is "
            "missing)");
}

TEST_F(JournalStore, AReplacedJournalIsNeverAppendedTo) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  LineList lines = LineList::fromText(numbered(3000));
  auto mine = start(lines, fmt);
  auto next = start(lines, fmt);  // a new base and journal took its place
  const std::string journal = slurp(journalFile());
  const LineList last = lines;
  lines.set(1, Line(U"mine"));
  const std::string rec = changeRecord(mine.head, lines, last, lines.changesSince(last));
  EXPECT_FALSE(files.AppendRecovery(doc, mine.head, mine.size, rec));
  EXPECT_EQ(slurp(journalFile()), journal);
  EXPECT_EQ(loaded(), bytesOf(last, fmt));
  EXPECT_FALSE(std::filesystem::exists(baseFile(mine.head))) << "a base no journal uses";
  EXPECT_TRUE(std::filesystem::exists(baseFile(next.head)));
}

TEST_F(JournalStore, RemovingACopyRemovesItsJournalAndAWholeCopyReplacesIt) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  const LineList lines = LineList::fromText(numbered(3000));
  const auto j = start(lines, fmt);
  ASSERT_TRUE(std::filesystem::exists(journalFile()));
  ASSERT_TRUE(files.SaveRecovery(doc, "whole\n"));
  EXPECT_FALSE(std::filesystem::exists(journalFile()));
  EXPECT_FALSE(std::filesystem::exists(baseFile(j.head)));
  EXPECT_EQ(loaded(), "whole\n");
  start(lines, fmt);
  EXPECT_FALSE(std::filesystem::exists(copyFile()));
  EXPECT_EQ(loaded(), bytesOf(lines, fmt));
  ASSERT_TRUE(files.RemoveRecovery(doc));
  EXPECT_TRUE(dir.names("rec").empty());
}

TEST_F(JournalStore, ALineFeedInsideALineGetsWholeCopies) {
  // The journal finds the base's lines again by its line feed bytes; a line that would write one
  // of its own would shift every line after it.
  // Whether the line is written whole or as the part of it that changed.
  for (const std::size_t width : {std::size_t{1}, 200'000 + std::size_t{1}}) {
    SCOPED_TRACE(width);
    const format fmt = fmtOf(encoding::cp437, false, false, true);
    LineList lines = LineList::fromText(numbered(3000));
    lines.set(3, Line(std::u32string(width, U'x')));
    auto j = start(lines, fmt);
    const LineList last = lines;
    lines.set(3,
              Line::concat({last[3].slice(0, width / 2), Line(U"a\nb"), last[3].slice(width / 2)}));
    EXPECT_TRUE(changeRecord(j.head, lines, last, {{3, 4, 3, 4}}).empty());
    auto whole = files.WriteRecoveryBase(doc, linesSource(lines, fmt), fmt, lines.size());
    ASSERT_TRUE(whole);
    EXPECT_FALSE(*whole);
    EXPECT_FALSE(std::filesystem::exists(journalFile()));
    EXPECT_EQ(loaded(), bytesOf(lines, fmt));
  }
}

// The names in the folder that are no base and no whole copy: a journal on the file needs neither.
bool onTheFileAlone(const TempDir& dir) {
  for (const std::string& n : dir.names("rec")) {
    if (n.ends_with(".base") || n.ends_with(".ter")) return false;
  }
  return true;
}

// An editor whose copies look like those of one that has ended, and a store of another session
// to read them back as a later editor does.
struct Sessions {
  explicit Sessions(const TempDir& dir) : files(dir / "rec"), later(dir / "rec") {
    files.Session = "0000dead";
    files.Process = "999999999 1";
    later.Session = "0000a1fe";
  }
  OSFiles files;
  OSFiles later;
};

// The editor on a document large enough for a journal: the first change is on disk at once, as a
// journal on the document's own file; typing writes records, not the document; in time a base is
// written in the background, after which the copy no longer needs the file.
TEST(JournalEditor, TypingInALargeDocumentGoesToAJournalOnItsFileAtOnce) {
  TempDir dir;
  Sessions s(dir);
  const std::string doc = dir / "big.txt";
  dir.put("big.txt", numbered(210'000) + "\n");
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, &s.files, {});
  ASSERT_TRUE(e->Open(doc));
  const std::string journal = s.files.recoveryPath(doc)->journal;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(e->handle(testsupport::rune(U'x')));
    // As while typing: no waiting for a copy in the background.
    e->saveRecovery(false, true);
    ASSERT_TRUE(e->ChangesKept()) << i;
    ASSERT_FALSE(e->doc.copying);
    ASSERT_TRUE(e->handle(testsupport::rune(U'\r')));
    e->saveRecovery(true);
    ASSERT_TRUE(e->ChangesKept());
    ASSERT_EQ(s.files.LoadRecovery(doc).value_or("?"), e->saveBytes()) << i;
  }
  EXPECT_TRUE(onTheFileAlone(dir));
  EXPECT_LT(std::filesystem::file_size(journal), 4096u);

  // Once the journal on the file is old, a base is written, and the file may change.
  auto old = std::make_shared<copyTrail>(*e->doc.trail);
  old->begun -= fileBaseAge;
  e->doc.trail = old;
  ASSERT_TRUE(e->handle(testsupport::rune(U'y')));
  e->saveRecovery(false, true);
  ASSERT_TRUE(e->doc.copying);
  ASSERT_TRUE(e->handle(testsupport::rune(U'z')));
  e->saveRecovery(false, true);  // the journal goes on meanwhile
  e->collectCopy(true);
  ASSERT_TRUE(e->ChangesKept());
  EXPECT_EQ(e->doc.trail->head.kind, baseKind::copy);
  EXPECT_FALSE(onTheFileAlone(dir));
  dir.put("big.txt", "another program wrote this\n");
  ASSERT_TRUE(s.files.LoadRecovery(doc).value_or("?") == e->saveBytes());

  // Taken back the way a user does, through the offer's progress: base and journal, not the base
  // alone.
  auto r = Editor::New(&scr, &s.later, {});
  ASSERT_TRUE(r->Recover(doc));
  // Not EXPECT_EQ: its difference of two megabytes of lines takes minutes.
  EXPECT_TRUE(r->saveBytes() == e->saveBytes()) << "the journal was not replayed";
}

// A journal on a file is only ever read on that file: changed since (even with its size and time
// kept), gone, or touched, the copy is damaged, never a mixture. The editor sees the change, and
// its next copy has a base of its own.
TEST(JournalEditor, AJournalOnAFileThatChangedIsDamage) {
  TempDir dir;
  Sessions s(dir);
  const std::string doc = dir / "big.txt";
  const std::string text = numbered(210'000) + "\n";
  // seen: the editor sees the change by the file's size or time (with both kept, only reading
  // the copy back does).
  const struct {
    const char* name;
    bool seen;
    std::function<void()> change;
  } cases[] = {
      {"a changed line, size and time kept", false,
       [&] {
         struct stat st {};
         ::stat(doc.c_str(), &st);
         std::string other = text;
         other.replace(other.find("line 1000\n"), 9, "LINE 1000");
         dir.put("big.txt", other);
         const struct timespec times[2] = {st.st_atim, st.st_mtim};
         ::utimensat(AT_FDCWD, doc.c_str(), times, 0);
       }},
      {"touched", true, [&] { ::utimensat(AT_FDCWD, doc.c_str(), nullptr, 0); }},
      {"gone", true, [&] { std::filesystem::remove(doc); }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    dir.put("big.txt", text);
    testsupport::ScriptedScreen scr;
    auto e = Editor::New(&scr, &s.files, {});
    ASSERT_TRUE(e->Open(doc));
    e->view.move(e->doc, 0, 1000, false);
    ASSERT_TRUE(e->handle(testsupport::rune(U'x')));
    e->saveRecovery(true);
    ASSERT_TRUE(onTheFileAlone(dir));
    ASSERT_TRUE(s.files.LoadRecovery(doc).value_or("?") == e->saveBytes());
    tc.change();
    auto got = s.files.LoadRecovery(doc);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().text.starts_with("The recovery copy of " + doc +
                                             " is damaged: the file it was made on "))
        << got.error().text;
    if (tc.seen) {
      ASSERT_TRUE(e->handle(testsupport::rune(U'y')));
      e->saveRecovery(false, true);
      e->collectCopy(true);
      ASSERT_TRUE(e->ChangesKept());
      EXPECT_FALSE(onTheFileAlone(dir));
      ASSERT_TRUE(s.files.LoadRecovery(doc).value_or("?") == e->saveBytes());
    }
    e->removeOwnRecovery();
  }
}

// A file of code page 437 has its journal on it too: read back, it is decoded and written again
// as a save writes it, CR LF and all, and a character it cannot hold is the "?" a save writes.
TEST(JournalEditor, ACodePage437FileHasAJournalOnItToo) {
  TempDir dir;
  Sessions s(dir);
  const std::string doc = dir / "dos.txt";
  std::string text;
  for (int i = 0; i < 210'000; ++i)
    text += "caf\x82 " + std::to_string(i) + "\r\n";
  dir.put("dos.txt", text);
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, &s.files, {});
  ASSERT_TRUE(e->Open(doc));
  ASSERT_EQ(e->doc.file.fmt.enc, encoding::cp437);
  e->view.move(e->doc, 3, 1000, false);
  ASSERT_TRUE(e->handle(testsupport::rune(U'\u00e8')));
  e->saveRecovery(false, true);
  ASSERT_TRUE(e->ChangesKept());
  EXPECT_TRUE(onTheFileAlone(dir));
  ASSERT_TRUE(s.files.LoadRecovery(doc).value_or("?") == e->saveBytes());
  ASSERT_TRUE(e->handle(testsupport::rune(U'\u65e5')));
  e->saveRecovery(false, true);
  ASSERT_TRUE(e->ChangesKept());
  EXPECT_TRUE(onTheFileAlone(dir));
  const std::string back = s.files.LoadRecovery(doc).value_or("?");
  ASSERT_TRUE(back == e->saveBytes());
  EXPECT_NE(back.find("\r\ncaf\x8a?\x82 1000\r\n"), std::string::npos);
}

// The same for a document of one line of millions of characters: each copy writes the characters
// typed, not the line.
TEST(JournalEditor, TypingInALongLineAppendsOnlyWhatChanged) {
  TempDir dir;
  Sessions s(dir);
  const std::string doc = dir / "line.txt";
  std::string text(10'500'000, 'a');
  for (std::size_t i = 0; i < text.size(); i += 997)
    text[i] = ' ';
  dir.put("line.txt", text + "\n");
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, &s.files, {});
  ASSERT_TRUE(e->Open(doc));
  const std::string journal = s.files.recoveryPath(doc)->journal;
  // Into the middle of the line, where its pieces are shared with the copy before.
  e->view.move(e->doc, 5'000'000, 0, false);
  const char32_t typed[] = {U'\u00e9', U'x', U'\U0001F600', U'\b', U'\u65e5'};
  for (std::size_t i = 0; i < std::size(typed); ++i) {
    ASSERT_TRUE(e->handle(typed[i] == U'\b' ? testsupport::key(screen::KeyBackspace)
                                            : testsupport::rune(typed[i])));
    e->saveRecovery(false, true);
    ASSERT_TRUE(e->ChangesKept());
    ASSERT_TRUE(s.files.LoadRecovery(doc).value_or("?") == e->saveBytes()) << i;
  }
  EXPECT_TRUE(onTheFileAlone(dir));
  EXPECT_LT(std::filesystem::file_size(journal), 4096u);
}

}  // namespace
}  // namespace editor
