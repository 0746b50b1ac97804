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

TEST_F(DocumentOnDisk, OddFilesAreSavedBackByteForByte) {
  std::string longLine(10'000'000, 'x');
  longLine += "\n";
  std::string binary;
  for (int i = 0; i < 256; ++i)
    binary.push_back(static_cast<char>(i));
  const std::pair<const char*, std::string> cases[] = {
      {"long", longLine},
      {"binary", binary + binary},
      {"nul", std::string("a\0b\0\n", 5)},
      {"invalid", "ok \xC3\x28 \xF0\x28\x8C\x28\r\n"},
      {"lone-cr", "a\rb\rc"},
      {"mixed", "a\r\nb\nc\r\n"},
  };
  for (const auto& [name, bytes] : cases) {
    dir.put(name, bytes);
    auto e = open(name);
    EXPECT_TRUE(e->saveTo(e->doc.file.name)) << name;
    EXPECT_EQ(dir.get(name), bytes) << name;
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

  // The disk fills up part-way through the write.
  e->SetText(std::string(100000, 'y'));
  e->doc.markChanged();
  bool written;
  {
    testsupport::FileSizeLimit full(4096);
    ASSERT_TRUE(full.ok());
    written = e->saveTo(e->doc.file.name);
  }
  EXPECT_FALSE(written);
  EXPECT_TRUE(shows("Can't save " + (dir / "doc.txt") + ": File too large")) << scr.text();
  EXPECT_TRUE(e->Modified());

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
