// What the editor makes of a save beyond its success: what the writer could not keep of the file
// goes to the status line, and a write in place that failed part-way keeps the recovery copy
// whatever is answered at the end, until a save goes through.
#include <gtest/gtest.h>

#include <optional>

#include "editor/editor.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using testsupport::entered;
using testsupport::rune;
using testsupport::ScriptedScreen;

// MemFiles whose saves tell what a test says they could not keep, or fail as a write in place
// that failed part-way does.
class NotingFiles : public testsupport::MemFiles, public StreamWriter {
 public:
  saveNotes next;
  std::optional<std::string> fails;

  base::Status WriteFileFrom(const std::string& path, const byteSource& src) override {
    return WriteFile(path, bytes(src));
  }
  base::Status SaveRecoveryFrom(const std::string& path, const byteSource& src) override {
    return SaveRecovery(path, bytes(src));
  }
  base::Status WriteFileNoted(const std::string& path, const byteSource& src,
                              saveNotes& notes) override {
    notes = next;
    if (fails) return base::fail(*fails);
    return WriteFileFrom(path, src);
  }

 private:
  static std::string bytes(const byteSource& src) {
    std::string all;
    src([&](std::string_view b) {
      all += b;
      return true;
    });
    return all;
  }
};

class SaveOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.put(path, "text\n");
    e = Editor::New(&scr, &fs, {});
    ASSERT_TRUE(e->Open(path));
  }
  void type(char32_t r) {
    ASSERT_TRUE(e->handle(rune(r)));
    e->saveRecovery(true);
  }
  // failInPlace: the next save fails part-way through writing over the file, which the writer
  // puts back as it was.
  void failInPlace() {
    fs.fails = "write " + path + ": No space left on device";
    fs.next.copyHeld = true;
  }
  void succeed() {
    fs.fails.reset();
    fs.next = {};
  }

  const std::string path = "/home/user/a.txt";
  ScriptedScreen scr{80, 25};
  NotingFiles fs;
  std::unique_ptr<Editor> e;
};

TEST_F(SaveOutcome, TheStatusLineSaysWhatASaveCouldNotKeep) {
  const struct {
    std::vector<std::string> dropped;
    std::string said;
  } cases[] = {
      {{}, ""},
      {{"owner"}, "Saved /home/user/a.txt, but not its owner"},
      {{"owner", "group", "security.audit"},
       "Saved /home/user/a.txt, but not its owner, group and security.audit"},
  };
  for (const auto& c : cases) {
    type('x');
    fs.next.dropped = c.dropped;
    e->ui.message.clear();
    EXPECT_TRUE(e->saveTo(path));
    EXPECT_EQ(e->ui.message, c.said);
    EXPECT_FALSE(e->Modified());
  }
  // On a narrow screen the path gives way, from its start.
  fs.put("/home/user/a rather long folder name/and another one/notes.txt", "text\n");
  ASSERT_TRUE(e->Open("/home/user/a rather long folder name/and another one/notes.txt"));
  e->ui.cols = 60;
  type('x');
  fs.next.dropped = {"owner"};
  EXPECT_TRUE(e->saveTo(e->doc.file.name));
  EXPECT_EQ(e->ui.message, "Saved ...other one/notes.txt, but not its owner");
}

TEST_F(SaveOutcome, AFailedWriteInPlaceKeepsTheCopyAtTheEnd) {
  type('x');
  ASSERT_TRUE(fs.copies.contains(path));
  failInPlace();
  EXPECT_FALSE(e->saveTo(path));
  EXPECT_TRUE(scr.text().find("Can't save /home/user/a.txt: No space left on device") !=
              std::string::npos)
      << scr.text();
  // No at Exit: the changes are given up, but the copy is what holds them while the file on
  // disk may not.
  scr.script({rune('n')});
  e->cmdExit();
  ASSERT_TRUE(e->Run());
  EXPECT_EQ(fs.copies[path], "xtext\n");

  // Once a save goes through, a normal end removes the copy as ever.
  e = Editor::New(&scr, &fs, {});
  ASSERT_TRUE(e->Open(path));
  fs.copies.erase(path);
  type('y');
  failInPlace();
  EXPECT_FALSE(e->saveTo(path));
  succeed();
  EXPECT_TRUE(e->saveTo(path));
  type('z');
  scr.script({rune('n')});
  e->cmdExit();
  ASSERT_TRUE(e->Run());
  EXPECT_FALSE(fs.copies.contains(path));
  EXPECT_EQ(fs.get(path), "ytext\n");

  // Saved under another name, the document leaves the old name's copy where it is.
  e = Editor::New(&scr, &fs, {});
  ASSERT_TRUE(e->Open(path));
  type('w');
  failInPlace();
  EXPECT_FALSE(e->saveTo(path));
  succeed();
  EXPECT_TRUE(e->saveTo("/home/user/b.txt"));
  EXPECT_EQ(fs.copies[path], "wytext\n");
  EXPECT_FALSE(fs.copies.contains("/home/user/b.txt"));
}

}  // namespace
}  // namespace editor
