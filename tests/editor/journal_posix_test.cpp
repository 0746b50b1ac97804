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
  std::string read(std::string_view suffix) { return dir.get(file(suffix).substr(dir.path().size() + 1)); }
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
    std::string rec = changeRecord(s.head, lines, lines.changesSince(last));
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

TEST_F(JournalStore, WhatIsReadBackIsWhatASaveWouldWriteInEveryFormat) {
  const struct {
    const char* name;
    format fmt;
  } cases[] = {
      {"UTF-8, LF, final line end", fmtOf(encoding::utf8, false, false, true)},
      {"UTF-8, no final line end", fmtOf(encoding::utf8, false, false, false)},
      {"UTF-8 with mark, CR LF", fmtOf(encoding::utf8, true, true, true)},
      {"code page 437, CR LF, no final line end", fmtOf(encoding::cp437, false, true, false)},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    LineList lines = LineList::fromText(numbered(4000, " \u00e9\u00e8"));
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

TEST_F(JournalStore, ARecordCutAtAnyByteOrDamagedGivesTheCopyBeforeIt) {
  const format fmt = fmtOf(encoding::utf8, false, true, true);
  LineList lines = LineList::fromText(numbered(3000));
  auto s = start(lines, fmt);
  const LineList first = lines;
  lines.set(10, Line(U"first change"));
  append(s, first, lines);
  const LineList second = lines;
  const std::string before = read(".jnl");
  lines.insert(2000, {Line(U"second"), Line(U"change")});
  const std::string rec = append(s, second, lines);
  const std::string whole = read(".jnl");
  ASSERT_EQ(whole.size(), before.size() + rec.size());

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
  const std::string rec = changeRecord(mine.head, lines, lines.changesSince(last));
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
  const format fmt = fmtOf(encoding::cp437, false, false, true);
  LineList lines = LineList::fromText(numbered(3000));
  auto s = start(lines, fmt);
  ASSERT_TRUE(s.journaled);
  lines.set(3, Line(U"a\nb"));
  EXPECT_TRUE(changeRecord(s.head, lines, {{3, 4, 3, 4}}).empty());
  auto whole = start(lines, fmt);
  EXPECT_FALSE(whole.journaled);
  EXPECT_FALSE(std::filesystem::exists(file(".jnl")));
  EXPECT_EQ(files.LoadRecovery(doc).value_or("?"), bytesOf(lines, fmt));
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

}  // namespace
}  // namespace editor
