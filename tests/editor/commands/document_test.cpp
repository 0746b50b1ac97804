// Opening and saving documents against an in-memory file system.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::FilesOnly;
using testsupport::MemFiles;
using testsupport::ScriptedScreen;

// The editor is handed plain pointers to the screen and the file system, so both must outlive it.
// The members do, because each editor is a local of a test body; a Files that a test makes itself
// has to be declared before its editor.
class Document : public ::testing::Test {
 protected:
  std::unique_ptr<Editor> make(Files* f, Options opts = {}) { return Editor::New(&scr, f, opts); }
  ScriptedScreen scr;
  MemFiles fs;
};

// The name is given relative and noted in full. Size counts the bytes of the file, 5 for "one\r\n"
// and 5 for "two\r\n", while the text has bare line feeds and no last one: that ending is held by
// finalNL alone.
TEST_F(Document, OpenReadsDecodesAndNotes) {
  fs.put("/home/user/a.txt", "one\r\ntwo\r\n");
  auto e = make(&fs);
  ASSERT_TRUE(e->Open("a.txt"));
  EXPECT_EQ(e->Text(), "one\ntwo");
  EXPECT_EQ(e->doc.file.name, "/home/user/a.txt");
  EXPECT_EQ(e->doc.file.dir, "/home/user");
  EXPECT_TRUE(e->doc.file.fmt.crlf);
  EXPECT_TRUE(e->doc.file.fmt.finalNL);
  EXPECT_FALSE(e->doc.file.fmt.fresh);
  EXPECT_TRUE(e->doc.file.known);
  EXPECT_EQ(e->doc.file.info.Size, 10);
  EXPECT_FALSE(e->Modified());
  EXPECT_FALSE(e->doc.rec.offered);
}

TEST_F(Document, OpenOfAMissingFileStartsANewDocumentOfThatName) {
  for (bool crlf : {false, true}) {
    auto e = make(&fs, {.CRLF = crlf});
    e->SetText("old");
    ASSERT_TRUE(e->Open("/home/user/new.txt"));
    EXPECT_EQ(e->Text(), "");
    EXPECT_EQ(e->doc.file.name, "/home/user/new.txt");
    EXPECT_EQ(e->doc.file.fmt, (format{encoding::utf8, false, crlf, true, true}));
    EXPECT_FALSE(e->doc.file.known);
  }
}

TEST_F(Document, OpenFailuresChangeNothing) {
  fs.put("/home/user/secret", "x");
  fs.denied.insert("/home/user/secret");
  auto e = make(&fs);
  // No such file exists, so this only gives the document a name, which both failures below must
  // leave in place.
  ASSERT_TRUE(e->Open("/home/user/mine"));
  e->SetText("kept");
  auto st = e->Open("secret");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().kind, base::ErrorKind::Permission);
  EXPECT_EQ(e->Text(), "kept");
  EXPECT_EQ(e->doc.file.name, "/home/user/mine");

  fs.absFails = true;
  EXPECT_FALSE(e->Open("other"));
  EXPECT_EQ(e->doc.file.name, "/home/user/mine");
}

TEST_F(Document, SaveWritesTheFormatItWasReadWith) {
  // Files that are written back byte for byte when unchanged.
  const std::string files[] = {
      "",
      "\r\n",
      "a\r\nb\r\n",
      "a\r\nb\n",
      "lone\rcr\r",
      "\xEF\xBB\xBFmarked\n",
      std::string("caf\xE9\x00\x7F\xFF", 7),  // the NUL and what follows it are the point
      std::string("nul\0byte\n", 9),
  };
  // Each file gets an editor of its own, so no format carries over from the one before. "a\r\nb\n"
  // has both kinds of line end, so a single choice for the whole file could not give it back.
  for (const auto& bytes : files) {
    fs.put("/home/user/f", bytes);
    auto e = make(&fs);
    ASSERT_TRUE(e->Open("f"));
    ASSERT_TRUE(e->saveTo(e->doc.file.name));
    EXPECT_EQ(fs.get("/home/user/f"), bytes);
  }
}

TEST_F(Document, NewDocumentsGetAFinalLineEndingUnlessEmpty) {
  struct Case {
    bool crlf;
    std::string text, want;
  };
  const Case cases[] = {
      {true, "abc", "abc\r\n"}, {false, "abc", "abc\n"}, {true, "", ""}, {false, "a\nb", "a\nb\n"}};
  // "a\nb" gains one LF and "abc" under CRLF gains two bytes, but an empty text gains nothing,
  // even with CRLF asked for.
  for (const auto& c : cases) {
    // Untitled from the start (zero format), and after New.
    for (bool viaNew : {false, true}) {
      auto e = make(&fs, {.CRLF = c.crlf});
      if (viaNew) e->newFile();
      e->SetText(c.text);
      ASSERT_TRUE(e->saveTo("/home/user/out"));
      EXPECT_EQ(fs.get("/home/user/out"), c.want) << c.text;
      EXPECT_EQ(e->doc.file.name, "/home/user/out");
    }
  }
}

TEST_F(Document, AFailedWriteKeepsTheDocumentAsItWas) {
  fs.put("/home/user/a.txt", "old\n");
  auto e = make(&fs);
  ASSERT_TRUE(e->Open("a.txt"));
  e->typeRune('x');
  // A marker value: the check after the failed save would notice if the state had been replaced.
  e->doc.undo.state = 77;
  fs.failWrites["/home/user/b.txt"] = "write /home/user/b.txt: no space left on device";
  EXPECT_FALSE(e->saveTo("/home/user/b.txt"));
  EXPECT_EQ(e->doc.file.name, "/home/user/a.txt");
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->doc.undo.state, 77u);
  EXPECT_FALSE(fs.has("/home/user/b.txt"));

  // A folder that does not exist, a read-only file.
  EXPECT_FALSE(e->saveTo("/nowhere/b.txt"));
  fs.denied.insert("/home/user/a.txt");
  EXPECT_FALSE(e->saveTo("/home/user/a.txt"));
  EXPECT_EQ(fs.get("/home/user/a.txt"), "old\n");
}

TEST_F(Document, ASaveUnderANewNameTakesItAndDropsBothCopies) {
  fs.put("/home/user/a.txt", "a\n");
  auto e = make(&fs);
  ASSERT_TRUE(e->Open("a.txt"));
  fs.copies["/home/user/b.txt"] = "stale copy";
  ASSERT_TRUE(e->handle(testsupport::rune('x')));
  e->saveRecovery(true);  // this editor's own copy of the old name
  ASSERT_EQ(fs.copies["/home/user/a.txt"], "xa\n");
  // Two copies are at stake: the one just written under the old name, and a stale one under the
  // new name, which does not hold the text now saved there.
  ASSERT_TRUE(e->saveTo("/home/user/b.txt"));
  EXPECT_TRUE(fs.copies.empty());
  EXPECT_FALSE(e->doc.rec.offered);
  EXPECT_EQ(e->doc.file.name, "/home/user/b.txt");
  EXPECT_EQ(e->doc.file.dir, "/home/user");
  EXPECT_FALSE(e->Modified());
  EXPECT_EQ(e->doc.undo.clean, e->doc.undo.state);
  EXPECT_TRUE(e->doc.file.known);
  EXPECT_EQ(e->doc.file.info.Size, 3);
  EXPECT_EQ(fs.get("/home/user/b.txt"), "xa\n");

  // A copy of the old name that this editor did not write (a pending offer, or another editor's
  // work) is not its to remove.
  ASSERT_TRUE(e->Open("a.txt"));
  fs.copies["/home/user/a.txt"] = "earlier session";
  e->doc.rec.offered = true;
  // Typed without a saveRecovery after it, so this editor has written no copy since it opened
  // a.txt again, and the one there is not its own.
  e->typeRune('y');
  ASSERT_TRUE(e->saveTo("/home/user/c.txt"));
  EXPECT_EQ(fs.copies["/home/user/a.txt"], "earlier session");
  EXPECT_FALSE(e->doc.rec.offered);
}

TEST_F(Document, ChangedOnDisk) {
  fs.put("/home/user/a.txt", "a\n");
  auto e = make(&fs);
  ASSERT_TRUE(e->Open("a.txt"));
  EXPECT_FALSE(e->changedOnDisk("/home/user/a.txt"));
  fs.put("/home/user/a.txt", "a\n");  // same size, later time
  EXPECT_TRUE(e->changedOnDisk("/home/user/a.txt"));
  EXPECT_FALSE(e->changedOnDisk("/home/user/other.txt"));  // another name compares nothing
  fs.remove("/home/user/a.txt");
  EXPECT_FALSE(e->changedOnDisk("/home/user/a.txt"));  // gone counts as unchanged

  // Without Stater nothing is noted and nothing is ever asked.
  FilesOnly plain(fs);
  fs.put("/home/user/a.txt", "a\n");
  auto p = make(&plain);
  ASSERT_TRUE(p->Open("a.txt"));
  EXPECT_FALSE(p->doc.file.known);
  // The size differs too this time, and the answer is still no: with known false there is nothing
  // to compare against.
  fs.put("/home/user/a.txt", "changed\n");
  EXPECT_FALSE(p->changedOnDisk("/home/user/a.txt"));
}

// With no Files at all a document can still be opened by name and typed into, but a save fails and
// leaves it modified, and the file dialog gives back an empty name.
TEST_F(Document, SaveWithoutFilesWritesNothing) {
  auto e = make(nullptr);
  ASSERT_TRUE(e->Open("a.txt"));
  e->typeRune('x');
  EXPECT_FALSE(e->saveTo("a.txt"));
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(e->fileDialog(true), "");
}

// The file read has no line end at all, so the CRLF and the final ending expected after New cannot
// come from the old document's format. The 5 put into rec.state is there to be seen reset to 0.
TEST_F(Document, NewKeepsTheDialogsFolderAndPattern) {
  fs.put("/home/user/a.txt", "a");
  auto e = make(&fs, {.CRLF = true});
  ASSERT_TRUE(e->Open("a.txt"));
  e->doc.file.spec = "*.md";
  e->doc.rec.state = 5;
  e->newFile();
  EXPECT_EQ(e->Text(), "");
  EXPECT_EQ(e->doc.file.name, "");
  EXPECT_FALSE(e->doc.file.known);
  EXPECT_EQ(e->doc.file.dir, "/home/user");
  EXPECT_EQ(e->doc.file.spec, "*.md");
  EXPECT_EQ(e->doc.rec.state, 0u);
  EXPECT_EQ(e->doc.file.fmt, (format{encoding::utf8, false, true, true, true}));
}

// The document is untouched and the screen has no scripted keys, so cmdExit itself must set Quit,
// without a question to answer.
TEST_F(Document, ExitWithoutChangesQuits) {
  auto e = make(&fs);
  e->cmdExit();
  EXPECT_TRUE(e->Quit());
}

}  // namespace
}  // namespace editor
