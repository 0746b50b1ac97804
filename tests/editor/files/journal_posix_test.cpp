// Copies of large documents kept as a base and a journal of changed lines: what is read back is
// always the document as some completed copy held it, whatever was cut short or replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>

#include "editor/editor.h"
#include "editor/files/journal.h"
#include "editor/files/linewriter.h"
#include "editor/files/osfiles.h"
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

  std::string file(std::string_view suffix) {
    auto p = files.recoveryPath(doc);
    return std::string(suffix == ".jnl" ? p->journal : p->copy);
  }
  std::string read(std::string_view suffix) {
    return dir.get(file(suffix).substr(dir.path().size() + 1));
  }
  void write(std::string_view suffix, const std::string& bytes) {
    dir.put(file(suffix).substr(dir.path().size() + 1), bytes);
  }

  // start writes a base of lines; append writes the change from `last` to lines.
  RecoveryJournal::started start(const LineList& lines, const format& fmt) {
    auto s = files.SaveRecoveryBase(doc, linesSource(lines, fmt), fmt, lines.size());
    EXPECT_TRUE(s);
    return s.value_or(RecoveryJournal::started{});
  }
  std::string append(RecoveryJournal::started& s, const LineList& last, const LineList& lines) {
    std::string rec = changeRecord(s.head, lines, last, lines.changesSince(last));
    EXPECT_FALSE(rec.empty());
    auto size = files.AppendRecovery(doc, s.head, s.size, rec);
    EXPECT_TRUE(size) << (size ? "" : size.error().text);
    s.size = size.value_or(s.size);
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
    auto s = start(lines, tc.fmt);
    ASSERT_TRUE(s.journaled);
    std::mt19937 rng(7);
    for (int round = 0; round < 25; ++round) {
      const LineList last = lines;
      edit(lines, rng);
      append(s, last, lines);
      ASSERT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, tc.fmt)) << round;
    }
    // Down to one empty line and back.
    const LineList last = lines;
    lines.erase(1, lines.size());
    lines.set(0, Line());
    append(s, last, lines);
    EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, tc.fmt));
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
    auto s = start(lines, tc.fmt);
    ASSERT_TRUE(s.journaled);
    const std::uint64_t base = std::filesystem::file_size(file(".ter"));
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
      append(s, last, lines);
      ASSERT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, tc.fmt)) << round;
    }
    // What changed, not the lines it changed in.
    EXPECT_LT(std::filesystem::file_size(file(".jnl")), base / 20);
  }
}

TEST_F(JournalStore, ARecordCutAtAnyByteOrDamagedGivesTheCopyBeforeIt) {
  const format fmt = fmtOf(encoding::utf8, false, true, true);
  std::mt19937 rng(3);
  const Line longLine = Line::concat({Line(mixed(rng, 100'000))});
  const struct {
    const char* name;
    void (*second)(LineList&);
  } cases[] = {
      {"lines inserted",
       [](LineList& l) {
         l.insert(2000, {Line(U"second"), Line(U"change")});
       }},
      {"within a long line, and a line beside it",
       [](LineList& l) {
         const Line was = l[1500];
         l.set(1500,
               Line::concat({was.slice(0, 70'000), Line(U"\u65e5\U0001F600"), was.slice(70'003)}));
         l.set(1501, Line(U"beside"));
       }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    LineList lines = LineList::fromText(numbered(3000));
    lines.set(1500, longLine);
    auto s = start(lines, fmt);
    const LineList first = lines;
    lines.set(10, Line(U"first change"));
    append(s, first, lines);
    const LineList second = lines;
    const std::string before = read(".jnl");
    tc.second(lines);
    const std::string rec = append(s, second, lines);
    const std::string whole = read(".jnl");
    ASSERT_EQ(whole.size(), before.size() + rec.size());
    ASSERT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, fmt));

    for (std::size_t cut = before.size(); cut < whole.size(); ++cut) {
      write(".jnl", whole.substr(0, cut));
      ASSERT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(second, fmt)) << "cut at " << cut;
    }
    for (std::size_t at = before.size(); at < whole.size(); at += 7) {
      std::string damaged = whole;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
      write(".jnl", damaged);
      ASSERT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(second, fmt)) << "byte " << at;
    }
    // The next record goes where the cut one began, not after it.
    write(".jnl", whole.substr(0, whole.size() - 3));
    s.size = before.size();
    append(s, second, lines);
    EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, fmt));
  }
}

// The journal of an editor that knew only changes of whole lines: the same records without the
// kind of each change, under the first format's name, sealed again.
std::string firstFormat(std::string_view j, const journalHead& h) {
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
  std::string out = "scribbly-jrnl-1\n" + std::string(j.substr(16, headSize - 48));
  out += digest(out);
  for (std::size_t at = headSize; at < j.size();) {
    const auto len = static_cast<std::size_t>(u64(j, at + 1));
    std::string_view p = j.substr(at + 9, len);
    std::string payload;
    if (j[at] == 1) {  // changes: each kind byte dropped
      const std::uint64_t n = u64(p, 0);
      payload.append(p.substr(0, 8));
      p.remove_prefix(8);
      for (std::uint64_t k = 0; k < n; ++k) {
        EXPECT_EQ(p[0], 0) << "a change within a line";
        const auto bytes = static_cast<std::size_t>(u64(p, 25));
        payload.append(p.substr(1, 32 + bytes));
        p.remove_prefix(33 + bytes);
      }
    } else {
      payload = p;
    }
    std::string framed(1, j[at]);
    put(framed, payload.size());
    framed += payload;
    std::string sealed(reinterpret_cast<const char*>(h.nonce.data()), h.nonce.size());
    sealed.append(reinterpret_cast<const char*>(h.base.digest.data()), h.base.digest.size());
    out += framed + digest(sealed + framed);
    at += 9 + len + 32;
  }
  return out;
}

TEST_F(JournalStore, AJournalOfTheFirstFormatIsReadTooButNeverAppendedTo) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  LineList lines = LineList::fromText(numbered(3000));
  auto s = start(lines, fmt);
  const LineList first = lines;
  lines.set(5, Line(U"changed"));
  lines.insert(9, {Line(U"new")});
  append(s, first, lines);
  const std::string old = firstFormat(read(".jnl"), s.head);
  ASSERT_NE(old, read(".jnl"));
  write(".jnl", old);
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, fmt));
  // A record of it cut short is dropped whole, as in a journal of this format.
  write(".jnl", old.substr(0, old.size() - 1));
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(first, fmt));
  // This editor writes its own journal in its own format, never after another's records.
  write(".jnl", old);
  const LineList last = lines;
  lines.set(7, Line(U"more"));
  EXPECT_FALSE(files.AppendRecovery(doc, s.head, old.size(),
                                    changeRecord(s.head, lines, last, lines.changesSince(last))));
  EXPECT_EQ(read(".jnl"), old);
}

TEST_F(JournalStore, ANewBaseIsReadAloneOnlyWhenTheOldJournalNamesIt) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  LineList lines = LineList::fromText(numbered(3000));
  auto s = start(lines, fmt);
  const LineList last = lines;
  lines.set(5, Line(U"changed"));
  append(s, last, lines);
  const std::string oldJournal = read(".jnl");
  lines.set(6, Line(U"changed too"));
  start(lines, fmt);  // a compaction
  const std::string newBase = read(".ter");
  ASSERT_EQ(newBase, bytesOf(lines, fmt));

  // Stopped between the rename of the base and that of its journal: the old journal was told.
  auto tail = journalEnd(oldJournal);
  ASSERT_TRUE(tail);
  write(".jnl", oldJournal + supersedeRecord(tail->head, idOf(newBase)));
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), newBase);

  // A base that fits neither its journal nor such a note is refused, not read as it is.
  write(".jnl", oldJournal);
  auto refused = files.LoadRecovery(doc);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "The recovery copy of " + doc + " is incomplete or damaged");
  write(".jnl", oldJournal.substr(0, 50));
  EXPECT_FALSE(files.LoadRecovery(doc));
}

TEST_F(JournalStore, ACutBaseIsRefused) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  const LineList lines = LineList::fromText(numbered(3000));
  start(lines, fmt);
  const std::string base = read(".ter");
  write(".ter", base.substr(0, base.size() / 2));
  EXPECT_FALSE(files.LoadRecovery(doc));
}

TEST_F(JournalStore, AnotherEditorsJournalIsNeverAppendedTo) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  LineList lines = LineList::fromText(numbered(3000));
  auto mine = start(lines, fmt);
  auto theirs = start(lines, fmt);  // the same text, written by another editor
  const std::string journal = read(".jnl");
  const LineList last = lines;
  lines.set(1, Line(U"mine"));
  const std::string rec = changeRecord(mine.head, lines, last, lines.changesSince(last));
  EXPECT_FALSE(files.AppendRecovery(doc, mine.head, mine.size, rec));
  EXPECT_EQ(read(".jnl"), journal);
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(last, fmt));
  (void)theirs;
}

TEST_F(JournalStore, RemovingACopyRemovesItsJournalAndAWholeCopyReplacesIt) {
  const format fmt = fmtOf(encoding::utf8, false, false, true);
  const LineList lines = LineList::fromText(numbered(3000));
  start(lines, fmt);
  ASSERT_TRUE(std::filesystem::exists(file(".jnl")));
  ASSERT_TRUE(files.SaveRecovery(doc, "whole\n"));
  EXPECT_FALSE(std::filesystem::exists(file(".jnl")));
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), "whole\n");
  start(lines, fmt);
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
    auto s = start(lines, fmt);
    ASSERT_TRUE(s.journaled);
    const LineList last = lines;
    lines.set(3,
              Line::concat({last[3].slice(0, width / 2), Line(U"a\nb"), last[3].slice(width / 2)}));
    EXPECT_TRUE(changeRecord(s.head, lines, last, {{3, 4, 3, 4}}).empty());
    auto whole = start(lines, fmt);
    EXPECT_FALSE(whole.journaled);
    EXPECT_FALSE(std::filesystem::exists(file(".jnl")));
    EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, fmt));
  }
}

// The editor on a document large enough for a journal: typing writes records, not the document.
TEST(JournalEditor, TypingInALargeDocumentAppendsOnlyWhatChanged) {
  TempDir dir;
  OSFiles files{dir / "rec"};
  const std::string doc = dir / "big.txt";
  dir.put("big.txt", numbered(210'000) + "\n");
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, &files, {});
  ASSERT_TRUE(e->Open(doc));
  const std::string copy = files.recoveryPath(doc)->copy;
  const std::string journal = files.recoveryPath(doc)->journal;
  struct stat first {};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(e->handle(testsupport::rune(U'x')));
    // In the background, as while typing, then at once, as at the end.
    e->saveRecovery(false, true);
    e->collectCopy(true);
    ASSERT_TRUE(e->ChangesKept());
    if (i == 0) {
      ASSERT_EQ(::stat(copy.c_str(), &first), 0);
    }
    ASSERT_TRUE(e->handle(testsupport::rune(U'\r')));
    e->saveRecovery(true);
    ASSERT_TRUE(e->ChangesKept());
    ASSERT_EQ(files.LoadRecovery(doc).value_or("?"), e->saveBytes()) << i;
  }
  struct stat now {};
  ASSERT_EQ(::stat(copy.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, first.st_ino) << "the base was written again";
  EXPECT_LT(std::filesystem::file_size(journal), 4096u);

  // Taken back the way a user does, through the offer's progress: base and journal, not the base
  // alone.
  auto r = Editor::New(&scr, &files, {});
  ASSERT_TRUE(r->Recover(doc));
  // Not EXPECT_EQ: its difference of two megabytes of lines takes minutes.
  EXPECT_TRUE(r->saveBytes() == e->saveBytes()) << "the journal was not replayed";
}

// The same for a document of one line of millions of characters: each copy writes the characters
// typed, not the line.
TEST(JournalEditor, TypingInALongLineAppendsOnlyWhatChanged) {
  TempDir dir;
  OSFiles files{dir / "rec"};
  const std::string doc = dir / "line.txt";
  std::string text(10'500'000, 'a');
  for (std::size_t i = 0; i < text.size(); i += 997)
    text[i] = ' ';
  dir.put("line.txt", text + "\n");
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, &files, {});
  ASSERT_TRUE(e->Open(doc));
  const std::string copy = files.recoveryPath(doc)->copy;
  const std::string journal = files.recoveryPath(doc)->journal;
  // Into the middle of the line, where its pieces are shared with the copy before.
  e->view.move(e->doc, 5'000'000, 0, false);
  struct stat first {};
  const char32_t typed[] = {U'\u00e9', U'x', U'\U0001F600', U'\b', U'\u65e5'};
  for (std::size_t i = 0; i < std::size(typed); ++i) {
    ASSERT_TRUE(e->handle(typed[i] == U'\b' ? testsupport::key(screen::KeyBackspace)
                                            : testsupport::rune(typed[i])));
    e->saveRecovery(false, true);
    e->collectCopy(true);
    ASSERT_TRUE(e->ChangesKept());
    if (i == 0) {
      ASSERT_EQ(::stat(copy.c_str(), &first), 0);
    }
    ASSERT_TRUE(files.LoadRecovery(doc).value_or("?") == e->saveBytes()) << i;
  }
  struct stat now {};
  ASSERT_EQ(::stat(copy.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, first.st_ino) << "the base was written again";
  EXPECT_LT(std::filesystem::file_size(journal), 4096u);
}

}  // namespace
}  // namespace editor
