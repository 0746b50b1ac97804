// A long print on the status line: the name and how far the printer has got, shown only for a
// print that runs long, also while the printer holds the text up, never claiming more than was
// taken, and the print's own errors as they always were. A clock of the test's own stands in for
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"
#include "support/watched_screen.h"

namespace editor {
namespace {

using testsupport::key;
using testsupport::MemFiles;
using testsupport::rune;
using testsupport::WatchedScreen;

// A printer that takes the text in pieces, and after its first piece holds the rest up for a
// number of words with nothing more taken, as a full pipe or a slow spooler does. Every word to
// the editor comes `wordTime` after the one before.
class SteppedPrinter : public Printer {
 public:
  std::size_t piece = 4096;
  int heldWords = 0;
  std::chrono::milliseconds wordTime{100};
  std::chrono::milliseconds* clock = nullptr;
  const char* fails = nullptr;
  std::string printed;

  base::Status Print(const std::string& text) override { return PrintTold(text, {}); }
  base::Status PrintTold(const std::string& text,
                         const std::function<void(std::uint64_t sent)>& tell) override {
    for (std::size_t sent = 0; sent < text.size();) {
      const std::size_t n = std::min(piece, text.size() - sent);
      printed.append(text, sent, n);
      sent += n;
      for (int i = 0; i <= (sent == n ? heldWords : 0); ++i) {
        *clock += wordTime;
        tell(sent);
      }
    }
    if (fails) return base::fail(fails);
    return base::ok;
  }
};

std::string lines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s += "line " + std::to_string(100000 + i) + " of the document\n";
  s.pop_back();
  return s;
}

class PrintProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.put("/home/user/big.txt", "");
    e = Editor::New(&scr, &fs, {.Printer = &printer});
    // Time passes only as the printer works.
    elapsed = {};
    printer.clock = &elapsed;
    e->pace.now = [this] { return pacing::clock::time_point{} + elapsed; };
  }
  // print opens big.txt (or nothing), sets its text and prints it all from the dialog.
  void print(const std::string& text, bool named = true) {
    if (named) {
      ASSERT_TRUE(e->Open("big.txt"));
    }
    e->SetText(text);
    e->layout();
    scr.script({key(screen::KeyEnter)});
    e->cmdPrint();
  }
  // The percentages of the status rows that show the print's progress.
  std::vector<int> shownPercents(const std::string& what) const {
    std::vector<int> pcts;
    for (const std::string& r : scr.statusRows) {
      const std::size_t at = r.find(what + "  ");
      if (at != std::string::npos) pcts.push_back(std::stoi(r.substr(at + what.size() + 2)));
    }
    return pcts;
  }
  WatchedScreen scr;
  MemFiles fs;
  SteppedPrinter printer;
  std::unique_ptr<Editor> e;
  std::chrono::milliseconds elapsed{};
};

TEST_F(PrintProgress, ALongPrintShowsTheNameAndHowFarItHasGot) {
  const std::string text = lines(20'000);  // about 500 kB, over a hundred pieces
  print(text);
  EXPECT_EQ(printer.printed, text);
  const auto pcts = shownPercents("Printing BIG.TXT");
  ASSERT_GT(pcts.size(), 3u);
  // The percentage only grows, says no more than the printer had taken when it was drawn, and
  // never claims the print done.
  EXPECT_TRUE(std::is_sorted(pcts.begin(), pcts.end()));
  EXPECT_LT(pcts.back(), 100);
  EXPECT_GT(pcts.back(), 90);
  for (const std::string& r : scr.statusRows) {
    if (r.find("Printing") != std::string::npos) {
      EXPECT_EQ(r.find("Esc"), std::string::npos) << "a print cannot be stopped: " << r;
    }
  }
}

TEST_F(PrintProgress, ShowsOnlyAPrintThatRunsLong) {
  const struct {
    const char* name;
    std::size_t piece;
    int heldWords;
    bool shown;
  } cases[] = {
      {"taken at once", 1 << 30, 0, false},
      {"quick pieces", 256 << 10, 0, false},  // 3 pieces in 300 ms
      // Nothing more is taken for a while after the first piece: the line shows all the same,
      // with what had been taken.
      {"held up after its first piece", 64 << 10, 20, true},
      {"held up briefly", 1 << 30, 2, false},
      // All of it taken, but the command has not ended yet.
      {"held up after taking everything", 1 << 30, 8, true},
  };
  for (const auto& c : cases) {
    SetUp();
    scr.statusRows.clear();
    printer = SteppedPrinter{};
    printer.clock = &elapsed;
    printer.piece = c.piece;
    printer.heldWords = c.heldWords;
    const std::string text = lines(20'000);
    print(text);
    EXPECT_EQ(printer.printed, text) << c.name;
    const auto pcts = shownPercents("Printing BIG.TXT");
    EXPECT_EQ(!pcts.empty(), c.shown) << c.name;
    if (c.shown) {
      const std::size_t taken = std::min(c.piece, text.size());
      EXPECT_EQ(pcts.front(),
                static_cast<int>(std::min<std::size_t>(99, taken * 100 / text.size())))
          << c.name;
    }
  }
}

TEST_F(PrintProgress, AnUntitledDocumentIsNamedAsItsWindowIs) {
  print(lines(20'000), false);
  EXPECT_FALSE(shownPercents("Printing Untitled").empty());
}

TEST_F(PrintProgress, KeysTypedMeanwhileWaitTheirTurn) {
  // Enter answers the dialog; Esc and 'a' come during the print, which they do not stop.
  scr.script({key(screen::KeyEnter), key(screen::KeyEsc), rune('a')});
  ASSERT_TRUE(e->Open("big.txt"));
  const std::string text = lines(20'000);
  e->SetText(text);
  e->layout();
  e->cmdPrint();
  EXPECT_EQ(printer.printed, text);
  EXPECT_FALSE(shownPercents("Printing BIG.TXT").empty());
  EXPECT_EQ(scr.pending(), 2u);
}

TEST_F(PrintProgress, AFailureAfterProgressReadsAsAlways) {
  printer.fails = "lpr: exit status 1";
  print(lines(20'000));
  EXPECT_FALSE(shownPercents("Printing BIG.TXT").empty());
  EXPECT_NE(scr.text().find("Printing failed: lpr: exit status 1"), std::string::npos);
}

}  // namespace
}  // namespace editor
