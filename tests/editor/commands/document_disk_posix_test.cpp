// The document commands on the real file system, where it is the point: odd files saved back byte
// for byte, failed saves that leave the old file and no temporary, a change on disk seen through
// the file's time, and recovery copies for the user alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/files/osfiles.h"
#include "support/file_modes.h"
#include "support/file_size_limit.h"
#include "support/private_mounts.h"
#include "support/scripted_screen.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testsupport::rune;
using testsupport::ScriptedScreen;
using testsupport::TempDir;

// The permission bits alone.
unsigned permissions(const std::string& path) {
  return testsupport::modeOf(path) & 07777;
}

class DocumentOnDisk : public ::testing::Test {
 protected:
  std::unique_ptr<Editor> open(const std::string& name) {
    auto e = Editor::New(&scr, &files, {});
    EXPECT_TRUE(e->Open(dir / name));
    return e;
  }
  // shows: the last frame holds the text (a message box's frame stays on the grid).
  bool shows(const std::string& text) const { return scr.text().find(text) != std::string::npos; }

  TempDir dir;
  TempDir cache;
  OSFiles files{cache / "recovery"};
  ScriptedScreen scr{80, 25};
};

// A seam: bytes that must not come apart, the first `before` of them just before the end of a
// megabyte.
struct seam {
  std::string bytes;
  std::size_t before;
};

// A file of a little over 64 MB, the size from which it is read by several threads in pieces and
// saved by a thread of its own in blocks, with one of the seams across the end of every megabyte
// (a piece ends at one of them, whatever its size) and lines of filler in between.
std::string acrossMegabytes(std::string_view start, std::string_view filler, std::string_view eol,
                            const std::vector<seam>& seams) {
  constexpr std::size_t megabytes = 65;
  std::string s(start);
  s.reserve((megabytes + 1) << 20);
  for (std::size_t k = 1; k <= megabytes; ++k) {
    const std::size_t end = k << 20;
    while (s.size() + filler.size() + eol.size() + 16 < end) {
      s += filler;
      s += eol;
    }
    const seam& at = seams[k % seams.size()];
    s.append(end - at.before - s.size(), '.');
    s += at.bytes;
    s += eol;
  }
  return s;
}

TEST_F(DocumentOnDisk, OddFilesAreSavedBackByteForByte) {
  std::string longLine(10'000'000, 'x');
  longLine += "\n";
  std::string binary;
  for (int i = 0; i < 256; ++i)
    binary.push_back(static_cast<char>(i));
  const std::vector<seam> utf8Seams = {
      {"\r\n", 1}, {"\xC3\xA9", 1},         {"\xE2\x82\xAC", 1},     {"\xE2\x82\xAC", 2},
      {"\r\n", 2}, {"\xF0\x9F\x98\x80", 1}, {"\xF0\x9F\x98\x80", 2}, {"\xF0\x9F\x98\x80", 3},
      {"\r\n", 0},
  };
  std::string crlf =
      acrossMegabytes("\xEF\xBB\xBF", "a line of UTF-8 text: na\xC3\xAFve", "\r\n", utf8Seams);
  crlf.resize(crlf.size() - 2);  // no line end after the last line
  // LF endings with some CR LF among them, and stray bytes: a cut sequence, a lone one.
  std::vector<seam> straySeams = utf8Seams;
  straySeams.push_back({"\xE2\x82", 1});
  straySeams.push_back({"\xFF", 0});
  straySeams.push_back({"\n", 1});
  const std::string mixed = acrossMegabytes("", "plain \xE2\x94\x80 text", "\n", straySeams);
  // Box drawing in code page 437: none of it is a sequence of UTF-8.
  const std::string cp437 = acrossMegabytes("", "\xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB", "\r\n",
                                            {{"\r\n", 1}, {"\xDB\xDB", 1}, {"\xB0\xB1\xB2", 2}});
  // The format each large file is read in, so that each takes the path it is there for.
  auto utf8With = [](bool bom, bool crlf, bool mixed, bool finalNL) {
    return format{.bom = bom, .crlf = crlf, .finalNL = finalNL, .mixed = mixed};
  };
  format boxes = utf8With(false, true, false, true);
  boxes.enc = encoding::cp437;
  const struct {
    const char* name;
    std::string bytes;
    std::optional<format> fmt;
  } cases[] = {
      {"long", longLine, {}},
      {"binary", binary + binary, {}},
      {"nul", std::string("a\0b\0\n", 5), {}},
      {"invalid", "ok \xC3\x28 \xF0\x28\x8C\x28\r\n", {}},
      {"lone-cr", "a\rb\rc", {}},
      {"mixed", "a\r\nb\nc\r\n", {}},
      {"large-crlf", crlf, utf8With(true, true, false, false)},
      {"large-mixed", mixed, utf8With(false, false, true, true)},
      {"large-cp437", cp437, boxes},
  };
  for (const auto& c : cases) {
    dir.put(c.name, c.bytes);
    auto e = open(c.name);
    if (c.fmt) {
      EXPECT_TRUE(e->doc.file.fmt == *c.fmt) << c.name;
    }
    EXPECT_TRUE(e->saveTo(e->doc.file.name)) << c.name;
    EXPECT_TRUE(dir.get(c.name) == c.bytes) << c.name;
  }
}

TEST_F(DocumentOnDisk, AFailedSaveLeavesTheOldFileAndNoTemporary) {
  dir.put("doc.txt", "precious\n");
  auto e = open("doc.txt");
  ASSERT_TRUE(e->handle(rune('x')));
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const char* name : {"folder", "fifo"}) {
    EXPECT_FALSE(e->saveTo(dir / name));
    EXPECT_TRUE(shows((dir / name) + " is not a regular file")) << name;
  }

  // The disk fills up part-way through the write: early on, and once the blocks go to the
  // writer's own thread (from 8 MB on).
  const struct { std::size_t size, room; } fills[] = {{100000, 4096}, {20 << 20, 12 << 20}};
  for (const auto& fill : fills) {
    e->SetText(std::string(fill.size, 'y'));
    e->doc.markChanged();
    bool written;
    {
      testsupport::FileSizeLimit full(fill.room);
      ASSERT_TRUE(full.ok());
      written = e->saveTo(e->doc.file.name);
    }
    EXPECT_FALSE(written) << fill.size;
    EXPECT_TRUE(shows("Can't save " + (dir / "doc.txt") + ": File too large")) << scr.text();
    EXPECT_TRUE(e->Modified());
  }

  EXPECT_EQ(dir.get("doc.txt"), "precious\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"doc.txt", "fifo", "folder"}));
}

// Named pipes, sockets, devices and links to them, wherever a name comes from: refused at once
// with the editor's words, never read (which could wait for a writer forever), never written.
TEST_F(DocumentOnDisk, WhatIsNotARegularFileIsRefusedEverywhere) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, (dir / "socket").c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(::symlink("fifo", (dir / "fifo-link").c_str()), 0);
  ASSERT_EQ(::symlink("socket", (dir / "socket-link").c_str()), 0);
  dir.put("doc.txt", "text\n");
  for (const char* name : {"fifo", "socket", "zero", "fifo-link", "socket-link"}) {
    const std::string path = dir / name;
    const std::string refusal = path + " is not a regular file";
    // The command line.
    auto e = Editor::New(&scr, &files, {});
    auto opened = e->Open(path);
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error().text, refusal);
    // Open, by a name typed in the file dialog.
    e = open("doc.txt");
    scr.script(testsupport::entered(path));
    e->cmdOpen();
    EXPECT_TRUE(shows(refusal)) << name;
    EXPECT_EQ(e->doc.file.name, dir / "doc.txt");
    // Save As: refused before the question whether to overwrite.
    ASSERT_TRUE(e->handle(rune('x')));
    scr.resizeTo(80, 25);
    (void)scr.PollEvent();
    scr.script(testsupport::entered(path));
    EXPECT_FALSE(e->saveAs()) << name;
    EXPECT_TRUE(shows(refusal)) << name;
    EXPECT_FALSE(shows("File already exists")) << name;
  }
  ::close(sock);
}

TEST_F(DocumentOnDisk, AChangeOnDiskIsSeenByItsTime) {
  dir.put("doc.txt", "abc\n");
  auto e = open("doc.txt");
  ASSERT_TRUE(e->doc.file.known);
  EXPECT_FALSE(e->changedOnDisk(e->doc.file.name));
  // Same size, rewritten one nanosecond later.
  dir.put("doc.txt", "xyz\n");
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           e->doc.file.info.ModTime.time_since_epoch())
                           .count() +
                       1;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1'000'000'000, ns % 1'000'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "doc.txt").c_str(), times, 0), 0);
  EXPECT_TRUE(e->changedOnDisk(e->doc.file.name));
}

TEST_F(DocumentOnDisk, CopiesAreForTheUserAloneAndGoWithANormalEnd) {
  dir.put("doc.txt", "abc\n");
  // As an editor that is then killed leaves its copies.
  files.Process = "999999999 1";
  auto e = open("doc.txt");
  scr.script({rune('x')});
  // The input ends (a closed terminal): the copy stays.
  ASSERT_TRUE(e->Run());
  const std::string folder = cache / "recovery";
  ASSERT_EQ(cache.names("recovery").size(), 2u) << "the copy and its name file";
  EXPECT_EQ(permissions(folder), 0700u);
  for (const auto& name : cache.names("recovery"))
    EXPECT_EQ(permissions(folder + "/" + name), 0600u);
  auto copies = files.RecoveryFiles();
  ASSERT_TRUE(copies);
  EXPECT_EQ(*copies, std::vector<std::string>{dir / "doc.txt"});

  // The next run takes it with Recover and leaves normally after saving: nothing is left.
  OSFiles later{cache / "recovery"};
  later.Session = "0000a1fe";
  auto again = Editor::New(&scr, &later, {});
  ASSERT_TRUE(again->Recover(dir / "doc.txt"));
  EXPECT_EQ(again->Text(), "xabc");
  EXPECT_EQ(dir.get("doc.txt"), "abc\n");
  ASSERT_TRUE(again->saveTo(again->doc.file.name));
  again->cmdExit();
  ASSERT_TRUE(again->Run());
  EXPECT_EQ(dir.get("doc.txt"), "xabc\n");
  EXPECT_TRUE(cache.names("recovery").empty());
}

// The disk fills up while a save writes over a hard-linked file in place: the file gets its old
// text back, the message names it, and No at Exit leaves the copy that holds the typed text.
TEST_F(DocumentOnDisk, AFailedWriteInPlaceLosesNeitherTheFileNorTheText) {
  const std::string disk = dir / "disk";
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  const std::string old(100'000, 'o');
  auto said = testsupport::inPrivateMounts([&]() -> std::string {
    if (auto err = testsupport::mountSmallDisk(disk, 256 << 10); !err.empty()) return err;
    dir.put("disk/doc.txt", old);
    if (::link((disk + "/doc.txt").c_str(), (disk + "/other-name").c_str()) != 0) return "link";
    dir.put("disk/filler", "");
    const int fill = ::open((disk + "/filler").c_str(), O_WRONLY);
    const std::string block(4096, 'f');
    while (::write(fill, block.data(), block.size()) > 0) {
    }
    ::close(fill);

    auto e = open("disk/doc.txt");
    e->SetText(std::string(60'000, 'n') + old);
    // Typed, and copied as the event loop does: the copy is this editor's own.
    if (!e->handle(testsupport::rune('n'))) return "typing failed";
    e->saveRecovery(true);
    const std::string text = std::string(60'001, 'n') + old;
    std::string problems;
    if (e->saveTo(e->doc.file.name)) return "the save went through";
    if (!shows("Can't save " + disk + "/doc.txt: No space left on device")) {
      problems += "the message is not shown: " + scr.text();
    }
    if (dir.get("disk/doc.txt") != old) problems += "the file lost its old text; ";
    scr.script({testsupport::rune('n')});
    e->cmdExit();
    if (!e->Run()) problems += "the editor did not end normally; ";
    auto copy = files.LoadRecovery(disk + "/doc.txt");
    if (!copy || *copy != text) problems += "the copy is gone; ";
    return problems;
  });
  if (!said) GTEST_SKIP() << "this system does not let the test mount (not root, or a container)";
  EXPECT_EQ(*said, "");
}

}  // namespace
}  // namespace editor
