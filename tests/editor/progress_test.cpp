// Long work on the status line: when its progress shows and how often it is redrawn, Esc stopping
// an Open or a Replace All with nothing half-done, keys typed meanwhile kept for afterwards, and a
// save that cannot be stopped. A clock of the test's own stands in for time, and small documents
// for large ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"
#include "support/watched_screen.h"

namespace editor {
namespace {

using testsupport::key;
using testsupport::MemFiles;
using testsupport::rune;
using testsupport::WatchedScreen;

// Files that read in small pieces, telling how far they got, and write from a stream, as the
// operating system's files do.
class PacedFiles : public MemFiles, public StreamWriter, public PacedReader {
 public:
  std::size_t piece = 64;
  int streamed = 0;  // blocks taken by WriteFileFrom
  base::Result<std::string> ReadFileTold(const std::string& path,
                                         const readProgress& told) override {
    auto data = ReadFile(path);
    if (!data) return data;
    for (std::size_t done = 0; done < data->size();) {
      done = std::min(data->size(), done + piece);
      if (!told(done, data->size())) return base::fail("read " + path + ": stopped");
    }
    return data;
  }
  base::Result<std::string> LoadRecoveryTold(const std::string& path,
                                             const readProgress& told) override {
    auto data = LoadRecovery(path);
    for (std::size_t done = 0; data && done < data->size();) {
      done = std::min(data->size(), done + piece);
      if (!told(done, data->size())) return base::fail("read stopped");
    }
    return data;
  }
  base::Status WriteFileFrom(const std::string& path, const byteSource& src) override {
    std::string all;
    if (!src([&](std::string_view block) {
          ++streamed;
          all += block;
          return true;
        })) {
      return base::fail("write " + path + ": refused");
    }
    return WriteFile(path, all);
  }
  base::Status SaveRecoveryFrom(const std::string& path, const byteSource& src) override {
    std::string all;
    src([&](std::string_view block) {
      all += block;
      return true;
    });
    return SaveRecovery(path, all);
  }
};

// Numbered lines of 17 bytes with their line feed, "x" in each.
std::string numbered(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %06d x...\n", i);
    s += line;
  }
  return s;
}

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    e = Editor::New(&scr, &fs, {});
    // Every look at the clock is 100 ms later than the one before.
    e->pace.now = [this] {
      return pacing::clock::time_point{} + ticks++ * std::chrono::milliseconds(100);
    };
  }
  // The status rows flushed while the work ran that show its progress.
  std::vector<std::string> progressRows(const std::string& what) const {
    std::vector<std::string> rows;
    for (const std::string& r : scr.statusRows) {
      if (r.find(what) != std::string::npos) rows.push_back(r);
    }
    return rows;
  }
  WatchedScreen scr;
  PacedFiles fs;
  std::unique_ptr<Editor> e;
  long ticks = 0;
};

TEST_F(Progress, ShowsOnlyWorkThatRunsLongAndRedrawsAtItsPace) {
  struct Case {
    std::uint64_t units;
    int shown;  // status lines drawn
  };
  // 100 ms a look: the first draw at 500 ms, then one every 200 ms (the next look after 150 ms).
  const Case cases[] = {{1, 0}, {4, 0}, {5, 1}, {6, 1}, {8, 2}, {20, 8}};
  for (const Case& c : cases) {
    SetUp();
    scr.statusRows.clear();
    e->layout();
    progress p(*e, "Working", c.units, false);
    for (std::uint64_t i = 0; i < c.units; ++i)
      ASSERT_TRUE(p.step(i));
    const auto rows = progressRows("Working");
    EXPECT_EQ(static_cast<int>(rows.size()), c.shown) << c.units << " units";
    EXPECT_EQ(p.shown(), c.shown > 0);
    // The percentage only grows, and the work never claims to be done before it is.
    int last = -1;
    for (const std::string& r : rows) {
      const int pct = std::stoi(r.substr(r.find("Working  ") + 9));
      EXPECT_GE(pct, last) << r;
      EXPECT_LT(pct, 100) << r;
      last = pct;
    }
  }
}

TEST_F(Progress, ALargeStrideLooksAtTheClockSeldom) {
  // Millions of units (lines) cost a few thousand looks at the clock, not one each.
  e->pace.after = std::chrono::hours(1);
  progress p(*e, "Working", 10'000'000, true);
  for (std::uint64_t i = 0; i < 10'000'000; ++i)
    p.step(i);
  EXPECT_LE(ticks, 4100);
}

TEST_F(Progress, EscStopsAndOtherKeysWaitTheirTurn) {
  e->layout();
  scr.script({rune('a'), key(screen::KeyDown), key(screen::KeyEsc), rune('b')});
  progress p(*e, "Working", 100, true);
  std::uint64_t i = 0;
  while (p.step(i))
    ++i;
  EXPECT_TRUE(p.stopped());
  EXPECT_FALSE(p.step(i + 1));
  // The keys before Esc come first, then those never read.
  for (screen::Event want : {rune('a'), key(screen::KeyDown), rune('b')}) {
    auto got = e->poll();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, want);
  }
}

TEST_F(Progress, WorkThatCannotStopLeavesInputUnread) {
  e->layout();
  scr.script({key(screen::KeyEsc), rune('a')});
  progress p(*e, "Saving", 20, false);
  for (std::uint64_t i = 0; i < 20; ++i)
    EXPECT_TRUE(p.step(i));
  EXPECT_EQ(scr.pending(), 2u);
  EXPECT_TRUE(e->held.empty());
}

TEST_F(Progress, TheEndOfInputStopsTheWorkAndEndsTheLoop) {
  e->layout();
  scr.Close();
  progress p(*e, "Working", 100, true);
  std::uint64_t i = 0;
  while (p.step(i) && i < 100)
    ++i;
  EXPECT_TRUE(p.stopped());
  EXPECT_TRUE(e->Ending());
}

TEST_F(Progress, SavingShowsTheNameAndFraction) {
  fs.put("/home/user/big.txt", "");
  ASSERT_TRUE(e->Open("big.txt"));
  const std::string text = numbered(70'000);  // about 1 MB, a few of the writer's blocks
  e->SetText(text);
  e->pace.after = std::chrono::milliseconds(200);
  scr.script({key(screen::KeyEsc)});
  e->layout();
  ASSERT_TRUE(e->saveTo("/home/user/big.txt"));
  EXPECT_EQ(fs.get("/home/user/big.txt"), text);
  EXPECT_GT(fs.streamed, 2);
  const auto rows = progressRows("Saving BIG.TXT  ");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().find("Esc"), std::string::npos) << "a save cannot be stopped";
  EXPECT_EQ(scr.pending(), 1u);
}

// Writing a large file can be quicker than the threshold while its sync to the disk is not: its
// progress is on the screen before the sync, only for a file that large.
TEST_F(Progress, ALargeSaveShowsItselfBeforeTheSyncHoweverQuick) {
  const struct {
    int lines;
    bool shown;
  } cases[] = {{70'000, false}, {2'000'000, true}};  // about 1 MB and 34 MB
  for (const auto& c : cases) {
    SetUp();
    scr.statusRows.clear();
    e->pace.now = [] { return pacing::clock::time_point{}; };  // no time passes
    fs.put("/home/user/big.txt", "");
    ASSERT_TRUE(e->Open("big.txt"));
    e->SetText(numbered(c.lines));
    e->layout();
    ASSERT_TRUE(e->saveTo("/home/user/big.txt"));
    EXPECT_EQ(!progressRows("Saving BIG.TXT  ").empty(), c.shown) << c.lines;
  }
}

TEST_F(Progress, OpeningShowsTheNameAndFraction) {
  const std::string text = numbered(200);
  fs.put("/home/user/big.txt", text);
  ASSERT_TRUE(e->Open("big.txt"));
  EXPECT_EQ(e->Text() + "\n", text);
  const auto rows = progressRows("Opening BIG.TXT  ");
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows.front().find("Esc cancels"), std::string::npos);
}

TEST_F(Progress, RecoveringShowsTheNameAndFractionAndCannotBeStopped) {
  fs.put("/home/user/big.txt", "old\n");
  const std::string copy = numbered(200);
  fs.copies["/home/user/big.txt"] = copy;
  scr.script({key(screen::KeyEsc)});
  ASSERT_TRUE(e->Recover("big.txt"));
  EXPECT_EQ(e->Text() + "\n", copy);
  EXPECT_TRUE(e->Modified());
  const auto rows = progressRows("Recovering BIG.TXT  ");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().find("Esc"), std::string::npos);
  EXPECT_EQ(scr.pending(), 1u);
}

TEST_F(Progress, EscStopsAnOpenAndTheDocumentStaysAsItWas) {
  fs.put("/home/user/mine.txt", "mine\n");
  fs.put("/home/user/big.txt", numbered(200));
  ASSERT_TRUE(e->Open("mine.txt"));
  // An edit not saved: its undo step and its unsaved state survive the stopped Open.
  ASSERT_TRUE(e->step(rune('!'), [&] {
    e->typeRune('!');
    return base::ok;
  }));
  const std::string before = e->Text();
  const auto undoSteps = e->doc.undo.undo.size();

  // From the command line: the Open fails and says why.
  scr.script({key(screen::KeyEsc)});
  auto st = e->Open("big.txt");
  ASSERT_FALSE(st);
  EXPECT_NE(st.error().text.find("cancelled"), std::string::npos);
  EXPECT_EQ(e->Text(), before);
  EXPECT_EQ(e->doc.file.name, "/home/user/mine.txt");

  // From the menu, after saying No to saving the changes: the same document, the same state.
  e->doc.markClean();  // the question before the file dialog is not what is tried here
  scr.script(testsupport::entered("big.txt") + std::vector{key(screen::KeyEsc)});
  ASSERT_TRUE(e->step(key(screen::KeyF10), [&] {
    e->cmdOpen();
    return base::ok;
  }));
  EXPECT_EQ(e->Text(), before);
  EXPECT_EQ(e->doc.file.name, "/home/user/mine.txt");
  EXPECT_EQ(e->doc.undo.undo.size(), undoSteps);
  EXPECT_NE(e->ui.message.find("Open cancelled"), std::string::npos);
}

TEST_F(Progress, EscStopsASearchForAPattern) {
  e->SetText(numbered(400) + "zebra");
  e->layout();
  e->find = {"z\\w+a", "", false, false, true, true};
  scr.script({key(screen::KeyEsc)});
  EXPECT_FALSE(e->findNext());
  EXPECT_EQ(e->ui.message, "Search cancelled");
  EXPECT_FALSE(e->view.hasSel());
  scr.script({key(screen::KeyEsc)});
  e->view.place(0, 400);
  e->findPrevious();
  EXPECT_EQ(e->ui.message, "Search cancelled");
  EXPECT_EQ(e->view.cy, 400);
  // Without Esc it runs to the end (and never looks at the used-up script).
  e->pace.after = std::chrono::hours(1);
  e->view.place(0, 0);
  EXPECT_TRUE(e->findNext());
  EXPECT_EQ(e->view.cy, 400);
}

TEST_F(Progress, EscStopsReplaceAllWithOneUndoStepAndTheCount) {
  std::string text = numbered(400);
  text.pop_back();
  e->SetText(text);
  e->layout();
  e->find.what = "x";
  e->find.to = "y";
  scr.script({rune('z'), key(screen::KeyEsc)});
  long count = 0;
  ASSERT_TRUE(e->step(key(screen::KeyF10), [&] {
    count = e->changeAll().value_or(0);
    return base::ok;
  }));
  // Some lines changed, the rest as they were: the count is the lines changed.
  ASSERT_GT(count, 0);
  ASSERT_LT(count, 400);
  const std::string after = e->Text();
  std::string expect = text;
  for (long i = 0; i < count; ++i)
    expect[static_cast<std::size_t>(i) * 17 + 12] = 'y';
  EXPECT_EQ(after, expect);
  EXPECT_NE(e->ui.message.find(std::to_string(count) + " replaced"), std::string::npos)
      << e->ui.message;

  e->Undo();
  EXPECT_EQ(e->Text(), text);
  e->Redo();
  EXPECT_EQ(e->Text(), after);
  // The key typed meanwhile is still to come.
  auto got = e->poll();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, rune('z'));
}

// Stopped from its dialog, the status line tells how far it got; no box claims it completed.
TEST_F(Progress, ReplaceAllStoppedFromItsDialogClaimsNoCompletion) {
  std::string text = numbered(400);
  text.pop_back();
  e->SetText(text);
  e->layout();
  scr.script(testsupport::typed("x") + std::vector{key(screen::KeyTab)} + testsupport::typed("y") +
             std::vector{testsupport::alt('a'), key(screen::KeyEsc)});
  e->replaceDialog();
  EXPECT_NE(e->Text(), text);
  EXPECT_NE(e->ui.message.find(" replaced"), std::string::npos) << e->ui.message;
  EXPECT_FALSE(scr.seen("Change complete"));
}

}  // namespace
}  // namespace editor
