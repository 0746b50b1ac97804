// The document commands with their questions, answered by scripted keys. A message box's last
// frame stays on the grid, so a test can tell which question was asked.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::alt;
using testsupport::entered;
using testsupport::key;
using testsupport::MemFiles;
using testsupport::rune;
using testsupport::ScriptedScreen;
using testsupport::typed;

const Event esc = key(screen::KeyEsc);
const std::string notSaved = "Loaded file is not saved. Save it now?";
const std::string changed = "The file was changed since it was loaded. Save it now?";

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.put(path, "text\n");
    open();
  }
  void open(Options opts = {}) {
    e = Editor::New(&scr, &fs, opts);
    ASSERT_TRUE(e->Open(path));
  }
  void change() { ASSERT_TRUE(e->handle(rune('x'))); }
  bool shown(const std::string& text) const { return scr.text().find(text) != std::string::npos; }
  // answer scripts the keys and clears the grid, so only what the command draws is seen.
  void answer(std::vector<Event> keys) {
    scr.resizeTo(80, 25);
    (void)scr.PollEvent();  // the resize itself
    scr.script(std::move(keys));
  }

  const std::string path = "/home/user/a.txt";
  ScriptedScreen scr{80, 25};
  MemFiles fs;
  std::unique_ptr<Editor> e;
};

TEST_F(Commands, ExitAsksAboutUnsavedChanges) {
  struct Case {
    std::string name;
    std::vector<Event> keys;
    bool quit;
    std::string onDisk;
  };
  const Case cases[] = {
      {"no", {rune('n')}, true, "text\n"},
      {"yes", {rune('y')}, true, "xtext\n"},
      {"enter is yes", {key(screen::KeyEnter)}, true, "xtext\n"},
      {"cancel", {rune('c')}, false, "text\n"},
      {"esc", {esc}, false, "text\n"},
      {"help cancels too", {rune('h')}, false, "text\n"},
  };
  for (const auto& c : cases) {
    fs.put(path, "text\n");
    open();
    change();
    answer(c.keys);
    e->cmdExit();
    EXPECT_TRUE(shown(notSaved)) << c.name;
    EXPECT_EQ(e->Quit(), c.quit) << c.name;
    EXPECT_EQ(fs.get(path), c.onDisk) << c.name;
  }
}

TEST_F(Commands, NothingIsAskedWithoutChanges) {
  answer({});
  e->cmdExit();
  EXPECT_TRUE(e->Quit());
  EXPECT_FALSE(shown(notSaved));
  // Undoing back to the loaded text counts as no changes.
  open();
  change();
  e->Undo();
  e->cmdExit();
  EXPECT_TRUE(e->Quit());
}

TEST_F(Commands, SavingAnUntitledDocumentAsksForAName) {
  e->newFile();
  change();
  // Yes, then the file dialog is cancelled: nothing is written and the command stops.
  answer({rune('y'), esc});
  e->cmdNew();
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->Text(), "x");
  EXPECT_EQ(fs.writes, 0);
  // Yes, then a name.
  answer(std::vector<Event>{rune('y')} + entered("new.txt"));
  e->cmdExit();
  EXPECT_TRUE(e->Quit());
  EXPECT_EQ(fs.get("/home/user/new.txt"), "x\n");
}

TEST_F(Commands, NewAfterNoAndAfterCancel) {
  change();
  answer({esc});
  e->cmdNew();
  EXPECT_EQ(e->doc.file.name, path);
  answer({rune('n')});
  e->cmdNew();
  EXPECT_EQ(e->doc.file.name, "");
  EXPECT_EQ(e->Text(), "");
  EXPECT_FALSE(e->Modified());
}

TEST_F(Commands, SaveAsksWhenTheFileChangedOnDisk) {
  struct Case {
    Event key;
    bool written;
  };
  for (const auto& c :
       {Case{rune('n'), false}, Case{rune('c'), false}, Case{esc, false}, Case{rune('y'), true}}) {
    fs.put(path, "text\n");
    open();
    change();
    fs.put(path, "other\n");
    answer({c.key});
    e->cmdSave();
    EXPECT_TRUE(shown(changed));
    EXPECT_EQ(fs.get(path), c.written ? "xtext\n" : "other\n");
    EXPECT_EQ(e->Modified(), !c.written);
  }
}

// A file that another program created after the document was opened as a new one is as much a
// change on disk as a rewritten one.
TEST_F(Commands, SaveAsksWhenTheNewFileAppearedMeanwhile) {
  for (bool yes : {false, true}) {
    fs.remove("/home/user/new.txt");
    ASSERT_TRUE(e->Open("new.txt"));
    change();
    fs.put("/home/user/new.txt", "theirs\n");
    answer({rune(yes ? 'y' : 'n')});
    e->cmdSave();
    EXPECT_TRUE(shown(changed));
    EXPECT_EQ(fs.get("/home/user/new.txt"), yes ? "x\n" : "theirs\n");
  }
  // Still missing at the save: nothing to ask.
  fs.remove("/home/user/new.txt");
  ASSERT_TRUE(e->Open("new.txt"));
  change();
  answer({});
  e->cmdSave();
  EXPECT_FALSE(shown(changed));
  EXPECT_EQ(fs.get("/home/user/new.txt"), "x\n");
}

// A file that is not UTF-8 (here Latin-1, read as code page 437) cannot hold a typed euro sign:
// before "?" takes its place, the user is asked whether to save as UTF-8 instead.
TEST_F(Commands, CharactersCodePage437CannotHoldAreAskedAbout) {
  const std::string latin1 = "/home/user/latin1.txt";
  struct Case {
    Event key;
    std::string written;  // empty: nothing written
    bool utf8;
  };
  for (const auto& c :
       {Case{rune('y'),
             "\xE2\x82\xAC\xE2\x82\xAC"
             "caf\xCE\x98\n",
             true},
        Case{rune('n'), "??caf\xE9\n", false}, Case{rune('c'), "", false}, Case{esc, "", false}}) {
    fs.put(latin1, "caf\xE9\n");
    ASSERT_TRUE(e->Open(latin1));
    ASSERT_EQ(e->doc.file.fmt.enc, encoding::cp437);
    ASSERT_TRUE(e->handle(rune(U'\u20AC')));
    ASSERT_TRUE(e->handle(rune(U'\u20AC')));
    answer({c.key});
    e->cmdSave();
    EXPECT_TRUE(shown("2 characters can't be written in code page 437.")) << scr.text();
    // What each answer changes: Yes the bytes of the file's own Θ as well.
    EXPECT_TRUE(shown("In UTF-8 its 1 other non-ASCII character gets new bytes too;"));
    EXPECT_TRUE(shown("No writes each as \"?\"."));
    EXPECT_TRUE(shown("Save the file as UTF-8?"));
    EXPECT_EQ(fs.get(latin1), c.written.empty() ? "caf\xE9\n" : c.written);
    EXPECT_EQ(e->Modified(), c.written.empty());
    EXPECT_EQ(e->doc.file.fmt.enc, c.utf8 ? encoding::utf8 : encoding::cp437);
  }
  // One character, in a file of ASCII besides.
  fs.put(latin1, "cafe\n");
  ASSERT_TRUE(e->Open(latin1));
  e->doc.file.fmt.enc = encoding::cp437;
  ASSERT_TRUE(e->handle(rune(U'\u20AC')));
  answer({esc});
  e->cmdSave();
  EXPECT_TRUE(shown("1 character can't be written in code page 437.")) << scr.text();
  EXPECT_TRUE(shown("In UTF-8 every other character keeps its bytes;"));
  EXPECT_TRUE(shown("No writes it as \"?\"."));
  // A file with a stray byte in its UTF-8 is UTF-8: nothing asked, the byte kept.
  fs.put(latin1, "caf\xC3\xA9 cr\xE9me\n");
  ASSERT_TRUE(e->Open(latin1));
  ASSERT_TRUE(e->handle(rune(U'\u20AC')));
  answer({});
  e->cmdSave();
  EXPECT_FALSE(shown("code page 437"));
  EXPECT_EQ(fs.get(latin1),
            "\xE2\x82\xAC"
            "caf\xC3\xA9 cr\xE9me\n");
  // Nothing to lose: nothing asked.
  fs.put(latin1, "caf\xE9\n");
  ASSERT_TRUE(e->Open(latin1));
  change();
  answer({});
  e->cmdSave();
  EXPECT_FALSE(shown("code page 437"));
  EXPECT_EQ(fs.get(latin1), "xcaf\xE9\n");
}

TEST_F(Commands, SaveAsAsksBeforeReplacingAnotherFile) {
  fs.put("/home/user/b.txt", "b\n");
  change();
  answer(entered("b.txt") + std::vector<Event>{rune('n')});
  EXPECT_FALSE(e->saveAs());
  EXPECT_TRUE(shown("File already exists. Overwrite?"));
  EXPECT_EQ(fs.get("/home/user/b.txt"), "b\n");

  answer(entered("b.txt") + std::vector<Event>{rune('y')});
  EXPECT_TRUE(e->saveAs());
  EXPECT_EQ(fs.get("/home/user/b.txt"), "xtext\n");
  EXPECT_EQ(e->doc.file.name, "/home/user/b.txt");

  // A file that cannot be read is there all the same.
  fs.put("/home/user/secret.txt", "s\n");
  fs.denied.insert("/home/user/secret.txt");
  answer(entered("secret.txt") + std::vector<Event>{rune('n')});
  EXPECT_FALSE(e->saveAs());
  EXPECT_TRUE(shown("File already exists. Overwrite?"));
  fs.denied.clear();
  EXPECT_EQ(fs.get("/home/user/secret.txt"), "s\n");

  // A folder is refused before anything is asked.
  fs.mkdir("/home/user/folder");
  answer(entered("folder"));
  EXPECT_FALSE(e->saveAs());
  EXPECT_FALSE(shown("File already exists. Overwrite?"));

  // Its own name is no other file.
  change();
  answer(entered("b.txt"));
  EXPECT_TRUE(e->saveAs());
  EXPECT_FALSE(shown("File already exists. Overwrite?"));
  EXPECT_EQ(fs.get("/home/user/b.txt"), "xxtext\n");
}

TEST_F(Commands, SaveAsOntoAFileMarkedReadOnlySaysSoAndAsks) {
  fs.put("/home/user/b.txt", "b\n");
  fs.readOnly.insert("/home/user/b.txt");
  change();
  answer(entered("b.txt") + std::vector<Event>{rune('n')});
  EXPECT_FALSE(e->saveAs());
  EXPECT_TRUE(shown("B.TXT is read-only. Overwrite it?"));
  EXPECT_FALSE(shown("File already exists. Overwrite?"));
  EXPECT_EQ(fs.get("/home/user/b.txt"), "b\n");

  answer(entered("b.txt") + std::vector<Event>{rune('y')});
  EXPECT_TRUE(e->saveAs());
  EXPECT_EQ(fs.get("/home/user/b.txt"), "xtext\n");
  EXPECT_EQ(e->doc.file.name, "/home/user/b.txt");

  // Under its own name too: the mark is a lock the user lifts only by saying so.
  change();
  answer(entered("b.txt") + std::vector<Event>{esc});
  EXPECT_FALSE(e->saveAs());
  EXPECT_TRUE(shown("B.TXT is read-only. Overwrite it?"));
  EXPECT_EQ(fs.get("/home/user/b.txt"), "xtext\n");
}

TEST_F(Commands, ReadOnlyRefusesSaveButNotSaveAs) {
  open({.ReadOnly = true});
  e->doc.markChanged();  // a change made before it became read-only
  answer({});
  e->cmdSave();
  EXPECT_TRUE(shown(path + " is read-only. Use Save As to give it another name."));
  EXPECT_EQ(fs.writes, 0);
  answer(entered("copy.txt"));
  e->cmdSaveAs();
  EXPECT_EQ(fs.get("/home/user/copy.txt"), "text\n");

  // Yes to the question before leaving asks for another name instead of writing this one.
  open({.ReadOnly = true});
  e->doc.markChanged();
  answer(std::vector<Event>{rune('y')} + entered("other.txt"));
  e->cmdExit();
  EXPECT_EQ(fs.get(path), "text\n");
  EXPECT_EQ(fs.get("/home/user/other.txt"), "text\n");
  EXPECT_TRUE(e->Quit());

  // Save As onto its own protected name asks like any other existing file.
  open({.ReadOnly = true});
  e->doc.markChanged();
  answer(entered("a.txt") + std::vector<Event>{rune('n')});
  EXPECT_FALSE(e->saveAs());
  EXPECT_TRUE(shown("File already exists. Overwrite?"));
  EXPECT_EQ(fs.get(path), "text\n");
}

TEST_F(Commands, FailedWritesAreShown) {
  struct Case {
    std::string name;
    std::string want;
  };
  fs.denied.insert("/home/user/denied.txt");
  fs.failWrites["/home/user/full.txt"] = "write /home/user/full.txt: no space left on device";
  // Each names the file, and gives the reason without the system's name of the operation.
  for (const auto& c : {Case{"denied.txt", "Can't save /home/user/denied.txt: Permission denied"},
                        Case{"full.txt", "Can't save /home/user/full.txt: no space left on device"},
                        Case{"gone/x.txt", "Can't save /home/user/gone/x.txt: Path not found"}}) {
    change();
    answer(entered(c.name));
    EXPECT_FALSE(e->saveAs()) << c.name;
    EXPECT_TRUE(shown(c.want)) << c.name;
    EXPECT_EQ(e->doc.file.name, path);
    EXPECT_TRUE(e->Modified());
  }

  auto bare = Editor::New(&scr, nullptr, {});
  answer({});
  EXPECT_FALSE(bare->saveTo("/x"));
  EXPECT_TRUE(shown("Can't save /x: Nowhere to save the file"));
}

TEST_F(Commands, OpenReportsWhatItCannotRead) {
  fs.put("/home/user/secret.txt", "s");
  fs.denied.insert("/home/user/secret.txt");
  for (const auto& [name, want] : std::vector<std::pair<std::string, std::string>>{
           {"missing.txt", "Can't open /home/user/missing.txt: File not found"},
           {"secret.txt", "Can't open /home/user/secret.txt: Permission denied"}}) {
    change();
    // No to the question about the changes, then the name: the document stays all the same.
    answer(std::vector<Event>{rune('n')} + entered(name));
    e->cmdOpen();
    EXPECT_TRUE(shown(want)) << name;
    EXPECT_EQ(e->doc.file.name, path);
    EXPECT_TRUE(e->Modified());
  }
}

TEST_F(Commands, OpenLoadsAndOffersACopy) {
  fs.put("/home/user/b.txt", "b\r\n");
  fs.copies["/home/user/b.txt"] = "b changed\r\n";
  answer(entered("b.txt") + std::vector<Event>{rune('y')});
  e->cmdOpen();
  EXPECT_TRUE(shown("Changes from an earlier session were not saved."));
  EXPECT_TRUE(shown("Recover them?"));
  EXPECT_EQ(e->doc.file.name, "/home/user/b.txt");
  EXPECT_EQ(e->Text(), "b changed");
  EXPECT_TRUE(e->Modified());
  EXPECT_TRUE(e->doc.file.fmt.crlf);
}

TEST_F(Commands, TheOfferAtStart) {
  struct Case {
    std::string name;
    Event key;
    std::string text;
    bool copyKept, offered;
  };
  const Case cases[] = {
      {"yes", rune('y'), "earlier", true, false},
      {"no", rune('n'), "text", false, false},
      {"cancel", rune('c'), "text", true, true},
      {"esc", esc, "text", true, true},
  };
  for (const auto& c : cases) {
    fs.copies[path] = "earlier\n";
    open();
    ASSERT_TRUE(e->doc.rec.offered);
    answer({c.key});
    e->offerRecovery();
    EXPECT_EQ(e->Text(), c.text) << c.name;
    EXPECT_EQ(fs.copies.contains(path), c.copyKept) << c.name;
    EXPECT_EQ(e->doc.rec.offered, c.offered) << c.name;
    fs.copies.clear();
  }
}

TEST_F(Commands, ATakenCopyIsSavedAndGone) {
  fs.copies[path] = "earlier\n";
  open();
  // The loop offers the copy before the first event; Yes takes it, Ctrl+S saves it.
  scr.script({rune('y'), testsupport::ctrl('s')});
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(fs.get(path), "earlier\n");
  EXPECT_FALSE(e->Modified());
  EXPECT_TRUE(fs.copies.empty());
}

class FakePrinter : public Printer {
 public:
  base::Status Print(const std::string& text) override {
    printed.push_back(text);
    if (fails) return base::fail("lpr: exit status 1");
    return base::ok;
  }
  std::vector<std::string> printed;
  bool fails = false;
};

TEST_F(Commands, Print) {
  struct Case {
    std::string name;
    bool selection;
    std::vector<Event> keys;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {"whole document", false, {key(screen::KeyEnter)}, {"hello world\nline two"}},
      {"selected text", true, {key(screen::KeyEnter)}, {"hello"}},
      {"selected text without a selection", false, {alt('s'), key(screen::KeyEnter)}, {""}},
      {"complete document over a selection",
       true,
       {key(screen::KeyDown), key(screen::KeyEnter)},
       {"hello world\nline two"}},
      {"cancelled", false, {esc}, {}},
      // Help shows the topic, then the question comes back.
      {"help, then OK",
       false,
       {alt('h'), esc, key(screen::KeyTab), key(screen::KeyEnter)},
       {"hello world\nline two"}},
  };
  for (const auto& c : cases) {
    FakePrinter printer;
    open({.Printer = &printer});
    e->SetText("hello world\nline two");
    if (c.selection) {
      e->view.select(0, 0, 5, 0);
    }
    answer(c.keys);
    e->cmdPrint();
    EXPECT_TRUE(shown("Complete Document")) << c.name;
    EXPECT_EQ(printer.printed, c.printed) << c.name;
  }
}

TEST_F(Commands, PrintFailures) {
  FakePrinter printer;
  printer.fails = true;
  open({.Printer = &printer});
  answer({key(screen::KeyEnter)});
  e->cmdPrint();
  EXPECT_TRUE(shown("Printing failed: lpr: exit status 1"));

  open();
  answer({key(screen::KeyEnter)});
  e->cmdPrint();
  EXPECT_TRUE(shown("no printer is set up"));
}

}  // namespace
}  // namespace editor
