// Keeping, offering and taking back the copy of unsaved changes, against an in-memory store.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "editor/editor.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::FilesOnly;
using testsupport::MemFiles;
using testsupport::rune;
using testsupport::ScriptedScreen;
using namespace std::chrono_literals;

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.put("/home/user/a.txt", "text\n");
    e = Editor::New(&scr, &fs, {});
    ASSERT_TRUE(e->Open("a.txt"));
  }
  // type handles one typed character as the event loop does, then lets a copy be written.
  void type(char32_t r) {
    ASSERT_TRUE(e->handle(rune(r)));
    e->saveRecovery(false);
  }
  const std::string path = "/home/user/a.txt";
  ScriptedScreen scr;
  MemFiles fs;
  std::unique_ptr<Editor> e;
};

TEST_F(Recovery, TheFirstChangeIsCopiedAtOnceThenAtMostOnceASecond) {
  type('x');
  EXPECT_EQ(fs.copies[path], "xtext\n");
  EXPECT_EQ(fs.copyWrites, 1);

  // Less than a second since the last copy (whatever the clock says, the copy is in the future).
  e->rec.saved = std::chrono::system_clock::now() + 1h;
  type('y');
  EXPECT_EQ(fs.copyWrites, 1);
  // A forced copy (the end of the loop) does not wait.
  e->saveRecovery(true);
  EXPECT_EQ(fs.copies[path], "xytext\n");
  EXPECT_EQ(fs.copyWrites, 2);
  // Nothing changed since: nothing is written, forced or not.
  e->saveRecovery(true);
  EXPECT_EQ(fs.copyWrites, 2);

  e->rec.saved = std::chrono::system_clock::now() - 2s;
  type('z');
  EXPECT_EQ(fs.copyWrites, 3);
}

TEST_F(Recovery, TheCopyHoldsWhatASaveWouldWrite) {
  fs.put("/home/user/dos.txt", "caf\xE9\r\nb\r\n");
  ASSERT_TRUE(e->Open("dos.txt"));
  type('!');
  EXPECT_EQ(fs.copies["/home/user/dos.txt"], "!caf\xE9\r\nb\r\n");
}

TEST_F(Recovery, NoCopyWhenUntitledUnchangedOrPending) {
  e->newFile();
  type('x');
  e->saveRecovery(true);
  EXPECT_TRUE(fs.copies.empty());

  // Saved under a name, the next change gets a copy.
  ASSERT_TRUE(e->saveTo("/home/user/named.txt"));
  type('y');
  EXPECT_EQ(fs.copies["/home/user/named.txt"], "xy\n");

  // A pending offer writes nothing.
  fs.copies.clear();
  e->rec.offered = true;
  type('z');
  e->saveRecovery(true);
  EXPECT_TRUE(fs.copies.empty());

  // Without a recovery store nothing is kept at all.
  FilesOnly plain(fs);
  auto p = Editor::New(&scr, &plain, {});
  ASSERT_TRUE(p->Open("a.txt"));
  p->typeRune('x');
  p->saveRecovery(true);
  EXPECT_TRUE(fs.copies.empty());
}

TEST_F(Recovery, AFailedCopyIsReportedAndTriedAgain) {
  fs.copyFails = "open /cache/x.ter: no space left on device";
  type('x');
  EXPECT_EQ(e->ui.message,
            "Can't keep a copy of the changes: open /cache/x.ter: no space left on device");
  EXPECT_EQ(e->rec.state, 0u);
  fs.copyFails.reset();
  e->saveRecovery(false);
  EXPECT_EQ(fs.copies[path], "xtext\n");
}

TEST_F(Recovery, OpenNotesAPendingCopy) {
  fs.copies[path] = "earlier\n";
  ASSERT_TRUE(e->Open(path));
  EXPECT_TRUE(e->rec.offered);
  EXPECT_EQ(e->Text(), "text");
  ASSERT_TRUE(e->Open("/home/user/other.txt"));
  EXPECT_FALSE(e->rec.offered);
}

TEST_F(Recovery, RecoverTakesTheCopyAsAChange) {
  fs.copies[path] = "earlier\r\nwork\r\n";
  auto r = Editor::New(&scr, &fs, {});
  ASSERT_TRUE(r->Recover("a.txt"));
  EXPECT_EQ(r->Text(), "earlier\nwork");
  EXPECT_TRUE(r->Modified());
  EXPECT_NE(r->undo.state, r->undo.clean);
  EXPECT_TRUE(r->file.fmt.crlf);
  EXPECT_EQ(r->file.name, path);
  EXPECT_FALSE(r->rec.offered);
  EXPECT_EQ(r->ui.message, "Recovered: check the text, then Save writes it");
  EXPECT_EQ(fs.get(path), "text\n");  // the file itself is untouched
  // The next event writes a fresh copy.
  ASSERT_TRUE(r->handle(rune('!')));
  r->saveRecovery(false);
  EXPECT_EQ(fs.copies[path], "!earlier\r\nwork\r\n");
}

TEST_F(Recovery, RecoverFailures) {
  auto r = Editor::New(&scr, &fs, {});
  auto st = r->Recover("a.txt");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "No changes to recover for /home/user/a.txt");

  FilesOnly plain(fs);
  auto p = Editor::New(&scr, &plain, {});
  st = p->Recover("a.txt");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "This editor keeps no copies of changes that were not saved");
}

TEST_F(Recovery, ANormalEndRemovesTheCopyUnlessItIsPending) {
  for (bool pending : {false, true}) {
    fs.copies[path] = "copy";
    e->rec.offered = pending;
    e->cmdExit();
    ASSERT_TRUE(e->Run());
    EXPECT_EQ(fs.copies.contains(path), pending);
  }
}

TEST_F(Recovery, TheEndOfInputLeavesALastCopy) {
  scr.script({rune('a'), rune('b')});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(fs.copies[path], "abtext\n");
  EXPECT_TRUE(e->Modified());
}

TEST_F(Recovery, UndoneChangesAreNotCopied) {
  type('x');
  fs.copies.clear();
  e->Undo();
  e->undone = false;
  e->saveRecovery(true);
  EXPECT_FALSE(e->Modified());
  EXPECT_TRUE(fs.copies.empty());
}

// A store whose copies wait at a gate until the test opens it, so that a copy written in the
// background is still under way for as long as the test needs.
class GatedFiles : public MemFiles {
 public:
  base::Status SaveRecovery(const std::string& path, const std::string& data) override {
    opened.wait();
    return MemFiles::SaveRecovery(path, data);
  }
  void open() {
    std::call_once(once, [this] { gate.set_value(); });
  }

  std::once_flag once;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
};

class LargeRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 200'000; ++i)
      big += "line\n";
    fs.put(path, big);
    e = Editor::New(&scr, &fs, {});
    ASSERT_TRUE(e->Open(path));
  }
  void TearDown() override { fs.open(); }  // lets a copy still at the gate end with the test
  void type(char32_t r) {
    ASSERT_TRUE(e->handle(rune(r)));
    e->saveRecovery(false);
  }
  const std::string path = "/home/user/big.txt";
  std::string big;
  ScriptedScreen scr;
  GatedFiles fs;
  std::unique_ptr<Editor> e;
};

TEST_F(LargeRecovery, TheCopyIsWrittenWhileEditingGoesOn) {
  type('x');
  const std::uint64_t first = e->undo.state;
  type('y');  // the first copy is still at the gate: editing goes on, no second copy starts
  EXPECT_EQ(fs.copyWrites, 0);
  fs.open();
  e->collectCopy(true);
  EXPECT_EQ(fs.copies[path], "x" + big) << "the copy holds the text as it was when it began";
  EXPECT_EQ(e->rec.state, first);
  // The end of the loop writes what came since, at once and on the editor's thread.
  e->saveRecovery(true);
  EXPECT_EQ(fs.copies[path], "xy" + big);
  EXPECT_EQ(e->rec.state, e->undo.state);
}

TEST_F(LargeRecovery, ASaveWaitsForTheCopySoItDoesNotComeBack) {
  type('x');
  std::thread opener([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs.open();
  });
  EXPECT_TRUE(e->saveTo(path));
  opener.join();
  EXPECT_EQ(fs.copies.count(path), 0u);
  EXPECT_EQ(fs.get(path), "x" + big);
}

TEST_F(LargeRecovery, AFailedCopyIsReportedWhenItIsTakenIn) {
  fs.copyFails = "disk full";
  type('x');
  fs.open();
  e->collectCopy(true);
  EXPECT_EQ(e->ui.message, "Can't keep a copy of the changes: disk full");
  EXPECT_EQ(e->rec.state, 0u) << "the next event tries again";
}

TEST_F(LargeRecovery, ACopyOfTheDocumentLeftBehindCountsForNothing) {
  type('x');
  fs.put("/home/user/other.txt", "other\n");
  std::thread opener([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs.open();
  });
  ASSERT_TRUE(e->Open("/home/user/other.txt"));
  opener.join();
  e->collectCopy(true);
  EXPECT_EQ(e->rec.state, 0u);
  EXPECT_FALSE(e->rec.offered);
  EXPECT_EQ(fs.copies[path], "x" + big) << "the copy of the first document is kept";
}

}  // namespace
}  // namespace editor
