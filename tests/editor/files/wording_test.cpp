/*
 * Checks how a failed file operation is put into words for the user: first the short text for an
 * error alone, then the whole message with the action, the path and the reason, and last the
 * shortening of a path by itself. The errors are built by hand and the paths are plain strings, so
 * no file is touched. The messages are rows of one table run through one loop, and a new case
 * needs only a new row.
 */
#include "editor/files/wording.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

TEST(Wording, DescribeWordsTheKinds) {
  // For these two kinds the error's own text is dropped for fixed words; the kind Other keeps its
  // text.
  EXPECT_EQ(describe({base::ErrorKind::NotExist, "open x: No such file"}), "Path not found");
  EXPECT_EQ(describe({base::ErrorKind::Permission, "open x: denied"}), "Permission denied");
  EXPECT_EQ(describe({base::ErrorKind::Other, "x is not a regular file"}),
            "x is not a regular file");
}

// A message names the file and the reason, without the system's name of the operation, and
// fits the room it is given: the path gives way from its start, then the middle of the reason.
TEST(Wording, FileMessagesNameTheFileAndTheReason) {
  using base::ErrorKind;
  const std::string path = "/home/user/notes.txt";
  const struct {
    const char* what;
    base::Error err;
    std::size_t width;
    std::string said;
  } cases[] = {
      {"the system's error about the file",
       {ErrorKind::Other, "write " + path + ": No space"},
       72,
       "Can't save /home/user/notes.txt: No space"},
      {"an operation of several words",
       {ErrorKind::Other, "keep the attributes of " + path + ": Operation not permitted"},
       72,
       "Can't save /home/user/notes.txt: Operation not permitted"},
      {"permission denied in the dialogs' words",
       {ErrorKind::Permission, "create " + path + ": Permission denied"},
       72,
       "Can't save /home/user/notes.txt: Permission denied"},
      {"a missing folder",
       {ErrorKind::NotExist, "create " + path + ": No such file"},
       72,
       "Can't save /home/user/notes.txt: Path not found"},
      {"words that name the file already",
       {ErrorKind::Other, path + " is not a regular file"},
       72,
       "/home/user/notes.txt is not a regular file"},
      {"words that name it further on",
       {ErrorKind::Other, "No changes to recover for " + path},
       72,
       "No changes to recover for /home/user/notes.txt"},
      {"an error about another file",
       {ErrorKind::Other, "mkdir /var/cache/x: Read-only file system"},
       80,
       "Can't save /home/user/notes.txt: mkdir /var/cache/x: Read-only file system"},
      {"a path that gives way",
       {ErrorKind::Other, "write " + path + ": No space"},
       40,
       "Can't save ...e/user/notes.txt: No space"},
      {"a path that gives way only so far, then the reason's middle",
       {ErrorKind::Other, "write " + path + ": Too long a reason to fit"},
       40,
       "Can't save ...e/user/notes.txt: ...o fit"},
  };
  for (const auto& c : cases) {
    // In the first row of width 40 the full message would take 11 + 20 + 2 + 8 = 41 columns, so
    // the path shrinks to 19, dots included. The last row has a longer reason: the path stays at
    // 19 and the reason is cut to the 8 columns left.
    EXPECT_EQ(fileMessage("Can't save ", path, c.err, c.width), c.said) << c.what;
    // Guards the table itself. Bytes can stand for columns here because the expected texts are all
    // ASCII.
    EXPECT_LE(c.said.size(), c.width) << c.what;
  }
  // Columns, not bytes: a wide character takes two.
  EXPECT_EQ(fitPath("/data/文書/メモ.txt", 12), ".../メモ.txt");
}

}  // namespace
}  // namespace editor
