// The file dialog driven by keys and clicks over an in-memory file system. When the scripted keys
// run out the dialog is cancelled, and its last frame stays on the grid to be read.
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "support/mem_files.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

using screen::Event;
using testsupport::alt;
using testsupport::click;
using testsupport::entered;
using testsupport::key;
using testsupport::MemFiles;
using testsupport::ScriptedScreen;
using testsupport::typed;

// Where the Open form (64 x 19) and the Save As form (64 x 17) land on an 80 x 25 screen.
constexpr int openTop = 3, saveTop = 4, left = 8;

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"/home/user/c.text", "/home/user/B.Txt", "/home/user/README",
                          "/home/user/a.txt", "/home/user/sub/x.md", "/home/user/sub/y.txt"}) {
      fs.put(f, "");
    }
    fs.mkdir("/home/user/Zeta");
    e = Editor::New(&scr, &fs, {});
  }

  std::string run(bool open, std::vector<Event> script) {
    scr.script(std::move(script));
    return e->fileDialog(open);
  }

  // The text of w cells from (x, y), without trailing spaces.
  std::string cells(int x, int y, int w) const {
    std::u32string s;
    for (int i = 0; i < w; ++i)
      s += static_cast<char32_t>(scr.cell(x + i, y).R);
    while (!s.empty() && s.back() == U' ')
      s.pop_back();
    return base::utf8::encode(s);
  }
  std::vector<std::string> list(int x, int y, int rows, int w) const {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
      if (auto s = cells(x, y + r, w); !s.empty()) out.push_back(s);
    }
    return out;
  }
  std::vector<std::string> fileList() const { return list(left + 3, openTop + 7, 8, 34); }
  std::vector<std::string> dirList() const { return list(left + 41, openTop + 7, 8, 18); }
  std::string folderLabel(int top = openTop) const { return cells(left + 2, top + 4, 60); }
  std::string nameField(int top = openTop) const { return cells(left + 15, top + 2, 46); }

  ScriptedScreen scr{80, 25};
  MemFiles fs;
  std::unique_ptr<Editor> e;
};

TEST_F(FileDialog, OpensInTheCurrentFolderWithEveryFile) {
  fs.drives = {"C:", "D:"};
  EXPECT_EQ(run(true, {}), "");
  EXPECT_EQ(folderLabel(), "/home/user");
  EXPECT_EQ(nameField(), "*.*");
  EXPECT_EQ(fileList(), (std::vector<std::string>{"a.txt", "B.Txt", "c.text", "README"}));
  EXPECT_EQ(dirList(), (std::vector<std::string>{"..", "sub", "Zeta", "[-C-]", "[-D-]"}));
  EXPECT_NE(cells(left, openTop, 64).find(" Open "), std::string::npos);
}

TEST_F(FileDialog, APatternFiltersTheFiles) {
  EXPECT_EQ(run(true, entered("*.TXT")), "");
  EXPECT_EQ(fileList(), (std::vector<std::string>{"a.txt", "B.Txt"}));
  EXPECT_EQ(nameField(), "*.TXT");
  // Cancelled: nothing is remembered.
  EXPECT_EQ(e->doc.file.spec, "");
  EXPECT_EQ(e->doc.file.dir, "");
}

TEST_F(FileDialog, AFolderAndAPatternAtOnceThenAFile) {
  EXPECT_EQ(run(true, entered("sub/*.md")), "");
  EXPECT_EQ(folderLabel(), "/home/user/sub");
  EXPECT_EQ(fileList(), (std::vector<std::string>{"x.md"}));
  EXPECT_EQ(nameField(), "*.md");

  EXPECT_EQ(run(true, entered("sub/*.md") + entered("x.md")), "/home/user/sub/x.md");
  EXPECT_EQ(e->doc.file.dir, "/home/user/sub");
  EXPECT_EQ(e->doc.file.spec, "*.md");

  // The next time it opens there.
  EXPECT_EQ(run(true, {}), "");
  EXPECT_EQ(folderLabel(), "/home/user/sub");
  EXPECT_EQ(nameField(), "*.md");
}

TEST_F(FileDialog, AnyTypedNameIsTakenAsAFile) {
  EXPECT_EQ(run(true, entered("  new.txt ")), "/home/user/new.txt");
  // An absolute name is taken as typed, not cleaned.
  EXPECT_EQ(run(true, entered("/elsewhere/../abs.txt")), "/elsewhere/../abs.txt");
}

// A typed name that starts with "~" or "~user", alone or before a slash, starts at that home
// folder; one of a user nobody knows is a name like any other.
TEST_F(FileDialog, ATildeIsAHomeFolder) {
  fs.homes["ann"] = "/home/ann";
  fs.put("/home/ann/x.txt", "");
  fs.mkdir("/srv");
  struct Case {
    const char* typed;
    const char* chosen;  // "" when the dialog stays open, in `folder`
    const char* folder;
  };
  const Case cases[] = {
      {"~/notes.txt", "/home/user/notes.txt", nullptr},
      {" ~/sub/x.md ", "/home/user/sub/x.md", nullptr},
      {"~", "", "/home/user"},
      {"~/sub", "", "/home/user/sub"},
      {"~/sub/*.md", "", "/home/user/sub"},
      {"~ann/x.txt", "/home/ann/x.txt", nullptr},
      {"~ann", "", "/home/ann"},
      {"~nobody/x.txt", "/srv/~nobody/x.txt", nullptr},
      {"~~", "/srv/~~", nullptr},
      {"a~b", "/srv/a~b", nullptr},
      {"/srv/~", "/srv/~", nullptr},
  };
  for (const Case& c : cases) {
    e->doc.file.dir = "/srv";
    EXPECT_EQ(run(true, entered(c.typed)), c.chosen) << c.typed;
    if (c.folder) {
      EXPECT_EQ(folderLabel(), c.folder) << c.typed;
    }
  }
  // A home folder that is the root.
  fs.homes[""] = "/";
  EXPECT_EQ(run(false, entered("~/x.txt")), "/x.txt");
}

// A file called "~" in the list is that file, picked with Enter or by a click and OK.
TEST_F(FileDialog, AFileCalledTildeIsTakenAsItIs) {
  fs.put("/srv/a", "");
  fs.put("/srv/~", "");
  e->doc.file.dir = "/srv";
  EXPECT_EQ(run(true, {key(screen::KeyTab), key(screen::KeyDown), key(screen::KeyEnter)}),
            "/srv/~");
  e->doc.file.dir = "/srv";
  EXPECT_EQ(run(true, {click(left + 4, openTop + 8), click(left + 18, openTop + 17)}), "/srv/~");
}

TEST_F(FileDialog, TheRootHasNoParent) {
  e->doc.file.dir = "/";
  run(true, {});
  EXPECT_EQ(folderLabel(), "/");
  EXPECT_EQ(dirList(), (std::vector<std::string>{"home"}));
}

TEST_F(FileDialog, PickingAFilePutsItsNameInTheField) {
  // Tab to the file list, two down: c.text.
  EXPECT_EQ(run(true, {key(screen::KeyTab), key(screen::KeyDown), key(screen::KeyDown)}), "");
  EXPECT_EQ(nameField(), "c.text");
  // Enter on the list chooses the picked file.
  EXPECT_EQ(run(true, {key(screen::KeyTab), key(screen::KeyDown), key(screen::KeyEnter)}),
            "/home/user/B.Txt");
  // A click on README, then a click on OK.
  EXPECT_EQ(run(true, {click(left + 4, openTop + 10), click(left + 18, openTop + 17)}),
            "/home/user/README");
}

TEST_F(FileDialog, FoldersAreEnteredFromTheirListNotByOK) {
  // Tab twice to the folder list, down to "sub", OK: the field's "*.*" is applied, and the
  // dialog stays where it was.
  EXPECT_EQ(run(true, {key(screen::KeyTab), key(screen::KeyTab), key(screen::KeyDown),
                       click(left + 18, openTop + 17)}),
            "");
  EXPECT_EQ(folderLabel(), "/home/user");
  // Enter on the list goes into it; Enter on ".." comes back out.
  run(true,
      {key(screen::KeyTab), key(screen::KeyTab), key(screen::KeyDown), key(screen::KeyEnter)});
  EXPECT_EQ(folderLabel(), "/home/user/sub");
  EXPECT_EQ(fileList(), (std::vector<std::string>{"x.md", "y.txt"}));
  EXPECT_EQ(dirList(), (std::vector<std::string>{".."}));
  run(true, {key(screen::KeyTab), key(screen::KeyTab), key(screen::KeyDown), key(screen::KeyEnter),
             key(screen::KeyEnter)});
  EXPECT_EQ(folderLabel(), "/home/user");
}

TEST_F(FileDialog, SaveAsStartsWithTheDocumentsNameAndKeepsTypedFolders) {
  e->doc.file.name = "/home/user/a.txt";
  EXPECT_EQ(run(false, entered("sub")), "");
  EXPECT_EQ(folderLabel(saveTop), "/home/user/sub");
  EXPECT_EQ(nameField(saveTop), "sub");
  EXPECT_EQ(list(left + 21, saveTop + 7, 6, 18), (std::vector<std::string>{".."}));

  EXPECT_EQ(run(false, {key(screen::KeyEnter)}), "/home/user/a.txt");
  e->doc.file.name.clear();
  run(false, {});
  EXPECT_EQ(nameField(saveTop), "");
}

TEST_F(FileDialog, LongAndAmpersandFolderNames) {
  const std::string deep = "/home/user/" + std::string(59, 'd');
  ASSERT_EQ(deep.size(), 70u);
  fs.mkdir(deep);
  fs.mkdir("/home/user/R&D");
  e->doc.file.dir = deep;
  run(true, {});
  EXPECT_EQ(folderLabel(), "..." + deep.substr(13));
  e->doc.file.dir = "/home/user/R&D";
  run(true, {});
  EXPECT_EQ(folderLabel(), "/home/user/R&D");
}

TEST_F(FileDialog, HelpComesBackToTheDialog) {
  // Help opens its viewer; Esc closes it and the dialog comes back.
  EXPECT_EQ(
      run(true, std::vector<Event>{alt('h'), key(screen::KeyEsc), alt('n')} + entered("n.txt")),
      "/home/user/n.txt");
}

TEST_F(FileDialog, CancelForgetsTheFoldersVisited) {
  e->doc.file.dir = "/home/user";
  e->doc.file.spec = "*.txt";
  EXPECT_EQ(run(true, entered("sub/*.md") + std::vector<Event>{key(screen::KeyEsc)}), "");
  EXPECT_EQ(e->doc.file.dir, "/home/user");
  EXPECT_EQ(e->doc.file.spec, "*.txt");
}

}  // namespace
}  // namespace editor
