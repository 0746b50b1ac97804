// Keeping, offering and taking back the copy of unsaved changes, against an in-memory store.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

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
  e->doc.rec.saved = std::chrono::system_clock::now() + 1h;
  type('y');
  EXPECT_EQ(fs.copyWrites, 1);
  // A forced copy (the end of the loop) does not wait.
  e->saveRecovery(true);
  EXPECT_EQ(fs.copies[path], "xytext\n");
  EXPECT_EQ(fs.copyWrites, 2);
  // Nothing changed since: nothing is written, forced or not.
  e->saveRecovery(true);
  EXPECT_EQ(fs.copyWrites, 2);

  e->doc.rec.saved = std::chrono::system_clock::now() - 2s;
  type('z');
  EXPECT_EQ(fs.copyWrites, 3);
}

TEST_F(Recovery, TheCopyHoldsWhatASaveWouldWrite) {
  fs.put("/home/user/dos.txt", "caf\xE9\r\nb\r\n");
  ASSERT_TRUE(e->Open("dos.txt"));
  type('!');
  EXPECT_EQ(fs.copies["/home/user/dos.txt"], "!caf\xE9\r\nb\r\n");
}

// An untitled document's copy is kept under a name the store gives it, until it is saved under a
// name of its own; a pending copy of another session's does not stop this editor's own copies.
TEST_F(Recovery, UntitledAndPendingDocumentsAreCopiedToo) {
  e->newFile();
  type('x');
  e->saveRecovery(true);
  ASSERT_EQ(fs.copies.size(), 1u);
  const std::string untitled = fs.copies.begin()->first;
  EXPECT_EQ(untitledCopyId(untitled), "untitled-mem1");
  EXPECT_EQ(fs.copies[untitled], "x\n");
  EXPECT_EQ(e->RecoverArg(), "untitled-mem1");
  EXPECT_TRUE(e->ChangesKept());

  // Saved under a name, the untitled copy goes and the next change is copied under the name.
  ASSERT_TRUE(e->saveTo("/home/user/named.txt"));
  EXPECT_TRUE(fs.copies.empty());
  type('y');
  e->saveRecovery(true);
  EXPECT_EQ(fs.copies["/home/user/named.txt"], "xy\n");

  // A pending offer does not stop the copies.
  fs.copies.clear();
  e->doc.rec.offered = true;
  type('z');
  e->saveRecovery(true);
  EXPECT_EQ(fs.copies["/home/user/named.txt"], "xyz\n");
  // A new untitled document has a name of its own.
  e->newFile();
  type('n');
  EXPECT_TRUE(fs.copies.contains(untitledName("mem2")));

  // Without a recovery store nothing is kept at all.
  fs.copies.clear();
  FilesOnly plain(fs);
  auto p = Editor::New(&scr, &plain, {});
  ASSERT_TRUE(p->Open("a.txt"));
  p->typeRune('x');
  p->saveRecovery(true);
  EXPECT_TRUE(fs.copies.empty());
  EXPECT_EQ(p->RecoverArg(), "/home/user/a.txt");
  p->newFile();
  EXPECT_EQ(p->RecoverArg(), "");
}

TEST_F(Recovery, AFailedCopyIsReportedAndTriedAgain) {
  fs.copyFails = "open /cache/x.ter: no space left on device";
  type('x');
  EXPECT_EQ(e->ui.message,
            "Can't keep a copy of the changes: no space left on device (open /cache/x.ter)");
  EXPECT_EQ(e->doc.rec.state, 0u);
  fs.copyFails.reset();
  e->saveRecovery(false);
  EXPECT_EQ(fs.copies[path], "xtext\n");
}

TEST_F(Recovery, OpenNotesAPendingCopy) {
  fs.copies[path] = "earlier\n";
  ASSERT_TRUE(e->Open(path));
  EXPECT_TRUE(e->doc.rec.offered);
  EXPECT_EQ(e->Text(), "text");
  ASSERT_TRUE(e->Open("/home/user/other.txt"));
  EXPECT_FALSE(e->doc.rec.offered);
}

TEST_F(Recovery, RecoverTakesTheCopyAsAChange) {
  fs.copies[path] = "earlier\r\nwork\r\n";
  auto r = Editor::New(&scr, &fs, {});
  ASSERT_TRUE(r->Recover("a.txt"));
  EXPECT_EQ(r->Text(), "earlier\nwork");
  EXPECT_TRUE(r->Modified());
  EXPECT_NE(r->doc.undo.state, r->doc.undo.clean);
  EXPECT_TRUE(r->doc.file.fmt.crlf);
  EXPECT_EQ(r->doc.file.name, path);
  EXPECT_FALSE(r->doc.rec.offered);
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

// The reason comes first, so that a long path cannot push it off the status line.
TEST_F(Recovery, AFailedCopySaysWhyBeforeWhere) {
  const std::string longPath = "/home/user/" + std::string(200, 'd') + "/recovery/0123.ter";
  fs.copyFails = "create " + longPath + ": Permission denied";
  type('x');
  const std::string& msg = e->ui.message;
  EXPECT_TRUE(msg.starts_with("Can't keep a copy of the changes: Permission denied (create ..."))
      << msg;
  EXPECT_TRUE(msg.ends_with("/0123.ter)")) << msg;
  EXPECT_LT(msg.size(), 100u);
  ASSERT_FALSE(e->ChangesKept());
  EXPECT_EQ(e->ChangesKept().error().text, "no copy could be kept: " + *fs.copyFails);
}

TEST_F(Recovery, ANormalEndRemovesOnlyItsOwnCopy) {
  // Written by this editor: gone at a normal end.
  type('x');
  ASSERT_TRUE(fs.copies.contains(path));
  scr.script({rune('n')});
  e->cmdExit();
  ASSERT_TRUE(e->Run());
  EXPECT_FALSE(fs.copies.contains(path));

  // Pending, or written by another editor on the same file: kept.
  for (bool pending : {false, true}) {
    e = Editor::New(&scr, &fs, {});
    ASSERT_TRUE(e->Open(path));
    fs.copies[path] = "another editor's work";
    e->doc.rec.offered = pending;
    e->cmdExit();
    ASSERT_TRUE(e->Run());
    EXPECT_EQ(fs.copies[path], "another editor's work") << pending;
  }
}

// A second editor on the same file wrote over this one's copy or removed it: this one writes its
// own again at the next chance, and always at the end.
TEST_F(Recovery, AVanishedCopyIsWrittenAgain) {
  type('x');
  fs.copies.erase(path);
  e->saveRecovery(false);
  EXPECT_FALSE(fs.copies.contains(path)) << "looked for at most once a second";
  e->doc.rec.checked -= 2s;
  e->saveRecovery(false);
  EXPECT_EQ(fs.copies[path], "xtext\n");
  fs.copies.erase(path);
  e->saveRecovery(true);
  EXPECT_EQ(fs.copies[path], "xtext\n");
  EXPECT_TRUE(e->ChangesKept());
}

// A copy that holds what the file holds was left by a save whose editor did not live to remove
// it: it is removed instead of offered.
TEST_F(Recovery, ACopyLikeTheFileIsRemovedNotOffered) {
  fs.copies[path] = "text\n";
  ASSERT_TRUE(e->Open(path));
  EXPECT_FALSE(e->doc.rec.offered);
  EXPECT_FALSE(fs.copies.contains(path));
  fs.copies[path] = "text\nmore\n";
  ASSERT_TRUE(e->Open(path));
  EXPECT_TRUE(e->doc.rec.offered);
}

// Typing stops and no key follows: the copy is written when its second is up, not only at the
// next event; a crash after that loses nothing.
TEST_F(Recovery, TheCopyIsWrittenASecondAfterTheLastChange) {
  scr.push(rune('a'));
  scr.idle();
  scr.script(testsupport::typed("bc"));
  scr.idle();
  scr.push(rune('d'));
  ASSERT_TRUE(e->Run());
  // "a" at once, "abc" when the wait ran out, "abcd" at the end.
  EXPECT_EQ(fs.copyWrites, 3);
  EXPECT_EQ(fs.copies[path], "abcdtext\n");

  // The loop waits no longer than the rest of the second; with nothing to copy, without end.
  e->doc.rec.saved = std::chrono::system_clock::now();
  ASSERT_TRUE(e->handle(rune('e')));
  const auto wait = e->copyWait();
  ASSERT_TRUE(wait);
  EXPECT_GT(*wait, 900ms);
  EXPECT_LE(*wait, 1000ms);
  e->saveRecovery(false, true);
  EXPECT_FALSE(e->copyWait());
  // A failed copy is tried again a second later, not at once and over and over.
  fs.copyFails = "disk full";
  ASSERT_TRUE(e->handle(rune('f')));
  e->saveRecovery(false, true);
  EXPECT_GT(e->copyWait().value_or(0ms), 900ms);
}

TEST_F(Recovery, ChangesKeptSaysWhetherTheCopyHoldsTheText) {
  EXPECT_TRUE(e->ChangesKept()) << "nothing changed";
  ASSERT_TRUE(e->handle(rune('x')));
  EXPECT_FALSE(e->ChangesKept()) << "changed, not yet copied";
  e->saveRecovery(true);
  EXPECT_TRUE(e->ChangesKept());
  e->newFile();
  ASSERT_TRUE(e->handle(rune('x')));
  EXPECT_FALSE(e->ChangesKept()) << "changed, not yet copied";
  e->saveRecovery(true);
  EXPECT_TRUE(e->ChangesKept()) << "an untitled document has a copy too";
  FilesOnly plain(fs);
  auto p = Editor::New(&scr, &plain, {});
  ASSERT_TRUE(p->handle(rune('x')));
  ASSERT_FALSE(p->ChangesKept());
  EXPECT_EQ(p->ChangesKept().error().text,
            "this editor keeps no copies of changes that were not saved");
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
  const std::uint64_t first = e->doc.undo.state;
  type('y');  // the first copy is still at the gate: editing goes on, no second copy starts
  EXPECT_EQ(fs.copyWrites, 0);
  fs.open();
  e->collectCopy(true);
  EXPECT_EQ(fs.copies[path], "x" + big) << "the copy holds the text as it was when it began";
  EXPECT_EQ(e->doc.rec.state, first);
  // The end of the loop writes what came since, at once and on the editor's thread.
  e->saveRecovery(true);
  EXPECT_EQ(fs.copies[path], "xy" + big);
  EXPECT_EQ(e->doc.rec.state, e->doc.undo.state);
}

TEST_F(LargeRecovery, ASaveWaitsForTheCopySoItDoesNotComeBack) {
  type('x');
  // The copy stays at the gate until the editor waits for it: a save that went on without
  // waiting would remove the copy before it was written.
  e->beforeCopyWait = [this] { fs.open(); };
  EXPECT_TRUE(e->saveTo(path));
  fs.open();
  e->collectCopy(true);  // a copy the save left behind ends now
  EXPECT_EQ(fs.copies.count(path), 0u) << "the copy came back after the save";
  EXPECT_EQ(fs.get(path), "x" + big);
}

TEST_F(LargeRecovery, AFailedCopyIsReportedWhenItIsTakenIn) {
  fs.copyFails = "disk full";
  type('x');
  fs.open();
  e->collectCopy(true);
  EXPECT_EQ(e->ui.message, "Can't keep a copy of the changes: disk full");
  EXPECT_FALSE(e->ChangesKept());
  EXPECT_EQ(e->doc.rec.state, 0u) << "the next event tries again";
}

TEST_F(LargeRecovery, ACopyOfTheDocumentLeftBehindCountsForNothing) {
  type('x');
  fs.put("/home/user/other.txt", "other\n");
  e->beforeCopyWait = [this] { fs.open(); };
  ASSERT_TRUE(e->Open("/home/user/other.txt"));
  fs.open();
  e->collectCopy(true);
  EXPECT_EQ(e->doc.rec.state, 0u);
  EXPECT_FALSE(e->doc.rec.offered);
  EXPECT_EQ(fs.copies[path], "x" + big) << "the copy of the first document is kept";
}

}  // namespace
}  // namespace editor
