#include <gtest/gtest.h>

#include "editor/editor.h"

namespace editor {
namespace {

// Text from standard input exists nowhere else: it must count as changed until it is saved, however
// the user edits and undoes, and it must come back out as the bytes that went in.
TEST(OpenText, IsUntitledAndStaysModifiedUntilSaved) {
  auto ed = Editor::New(nullptr, nullptr, {});
  ed->OpenText("a\r\nb\r\n");
  EXPECT_TRUE(ed->doc.file.name.empty());
  EXPECT_TRUE(ed->Modified());
  EXPECT_EQ(ed->saveBytes(), "a\r\nb\r\n");

  screen::Event x;
  x.Key = screen::KeyRune;
  x.Rune = 'x';
  ASSERT_TRUE(ed->handle(x));
  EXPECT_TRUE(ed->Modified());
  ed->Undo();
  EXPECT_EQ(ed->saveBytes(), "a\r\nb\r\n");
  EXPECT_TRUE(ed->Modified()) << "undoing back to the piped text made it look saved";

  ed->doc.markClean();  // what a save does
  EXPECT_FALSE(ed->Modified());
}

TEST(OpenText, NothingIsNothingToLose) {
  auto ed = Editor::New(nullptr, nullptr, {});
  ed->OpenText("");
  EXPECT_FALSE(ed->Modified());
  EXPECT_EQ(ed->saveBytes(), "");
}

}  // namespace
}  // namespace editor
