/*
 * Exercises saving, reading, listing and path handling against a real POSIX file system, mostly
 * inside a temporary folder. The usual path is to put a file there, act on it through files or the
 * free functions beside it, then look at its contents, its mode bits and the folder's names. An
 * exact list of names doubles as the check for leftovers, since a temporary file would show up as
 * an extra entry. Some tests change state that belongs to the whole process, such as the umask,
 * the file-size limit or HOME, and hold it in scope objects, so these tests must not share a
 * process with others running at the same time. Permission and ownership tests take a different
 * course for the superuser.
 */
#include "editor/files/osfiles.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "base/utf8.h"
#include "editor/files/fileformat.h"
#include "editor/files/paths.h"
#include "editor/files/wording.h"
#include "support/as_other_user.h"
#include "support/env_scope.h"
#include "support/file_modes.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ElementsAre;
using testsupport::MaskScope;
using testsupport::modeOf;
using testsupport::otherGid;
using testsupport::otherUid;
using testsupport::TempDir;
using testsupport::unprivileged;

// GoogleTest builds a new fixture object for each test, so files made by one test cannot disturb
// the exact name lists another expects.
class OSFilesTest : public testing::Test {
 protected:
  TempDir dir;
  OSFiles files;
};

TEST_F(OSFilesTest, NewFileGetsTheModeLessTheMask) {
  // The masks are octal but std::to_string writes decimal, so 022, 077 and 0 give the files new18,
  // new63 and new0.
  for (mode_t mask : {022, 077, 0}) {
    MaskScope scope(mask);
    const std::string path = dir / ("new" + std::to_string(mask));
    ASSERT_TRUE(files.WriteFile(path, "hello\n"));
    EXPECT_EQ(dir.get("new" + std::to_string(mask)), "hello\n");
    // With mask 022 the bits are 0666 & ~022 = 0644, with 077 they are 0600, and with 0 all of
    // 0666 stays.
    EXPECT_EQ(modeOf(path) & 07777, 0666 & ~mask) << "mask " << mask;
  }
  EXPECT_THAT(dir.names(), ElementsAre("new0", "new18", "new63"));
}

TEST_F(OSFilesTest, ExistingFileKeepsItsModeAndIsReplaced) {
  // A file created under this mask loses all group and other bits, so 0640, 0444 and 0755 survive
  // only if the save puts the old mode back explicitly. Mode 0444 also shows that a read-only file
  // can be saved when its folder allows new names.
  MaskScope scope(077);
  for (mode_t mode : {0640, 0444, 0755}) {
    const std::string name = "f" + std::to_string(mode);
    dir.put(name, "old contents that are longer");
    ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
    ASSERT_TRUE(files.WriteFile(dir / name, "new"));
    EXPECT_EQ(dir.get(name), "new");
    EXPECT_EQ(modeOf(dir / name) & 07777, mode);
  }
  EXPECT_EQ(dir.names().size(), 3u) << "no temporary file is left";
}

TEST_F(OSFilesTest, SavingThroughALinkReplacesTheTargetAndKeepsTheLink) {
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  dir.put("real/target.txt", "old");
  // An unusual mode, so that finding it after the save cannot be the result of a default such as
  // 0644.
  ASSERT_EQ(::chmod((dir / "real/target.txt").c_str(), 0604), 0);
  // A relative target is resolved from the folder that holds the link, not from the working
  // directory.
  ASSERT_EQ(::symlink("real/target.txt", (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("real", (dir / "folderlink").c_str()), 0);

  ASSERT_TRUE(files.WriteFile(dir / "link.txt", "through the link"));
  // This fails if the save renames a new file over the link itself: link.txt would then be a
  // regular file and the target would keep its old text.
  EXPECT_TRUE(S_ISLNK(modeOf(dir / "link.txt")));
  EXPECT_EQ(dir.get("real/target.txt"), "through the link");
  EXPECT_EQ(modeOf(dir / "real/target.txt") & 07777, 0604);

  ASSERT_TRUE(files.WriteFile(dir / "folderlink/target.txt", "through the folder"));
  EXPECT_TRUE(S_ISLNK(modeOf(dir / "folderlink")));
  EXPECT_EQ(dir.get("real/target.txt"), "through the folder");
  EXPECT_THAT(dir.names("real"), ElementsAre("target.txt"));
}

// Named pipes, devices, sockets and links to them: reading one could wait for a writer forever
// or never end, and writing one is no save. Every such path is refused at once, before a byte
// moves, in the editor's words.
TEST_F(OSFilesTest, RefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  struct sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir / "socket";
  // The path has to fit the fixed sun_path array with its closing null, which is why the
  // comparison is strict and comes before the strcpy. A very long temporary folder path stops the
  // test here.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  for (const char* target : {"/dev/null", "/dev/zero", "fifo", "socket", "folder"}) {
    // Adding 5 skips "/dev/", so /dev/null gets the link name link-null, while fifo simply becomes
    // link-fifo.
    const std::string link = std::string("link-") + (target[0] == '/' ? target + 5 : target);
    ASSERT_EQ(::symlink(target, (dir / link).c_str()), 0);
  }
  const char* names[] = {"folder",    "fifo",      "socket",      "link-null",
                         "link-zero", "link-fifo", "link-socket", "link-folder"};
  for (const char* name : names) {
    const std::string path = dir / name;
    auto written = files.WriteFile(path, "data");
    ASSERT_FALSE(written) << name;
    EXPECT_EQ(written.error().text, path + " is not a regular file");
    auto read = files.ReadFile(path);
    ASSERT_FALSE(read) << name;
    EXPECT_EQ(read.error().text, path + " is not a regular file");
    auto capped = readRegular(path, 100);
    ASSERT_FALSE(capped) << name;
    EXPECT_EQ(capped.error().text, path + " is not a regular file");
    // Stat succeeds on these paths and reports Regular as false, so a caller can tell them apart
    // from missing files without opening them.
    auto info = files.Stat(path);
    ASSERT_TRUE(info) << name;
    EXPECT_FALSE(info->Regular) << name;
  }
  ::close(sock);
  EXPECT_TRUE(S_ISDIR(modeOf(dir / "folder")));
  EXPECT_TRUE(S_ISFIFO(modeOf(dir / "fifo")));
  EXPECT_TRUE(dir.names("folder").empty());
  // Three direct entries and five links make eight. This count has to come before "plain" is added
  // below, and it shows that the refused writes left nothing behind.
  EXPECT_EQ(dir.names().size(), std::size(names));
  dir.put("plain", "x");
  EXPECT_TRUE(files.Stat(dir / "plain").value().Regular);
}

TEST_F(OSFilesTest, ReadRegularKeepsToItsLimit) {
  dir.put("small", std::string(100, 's'));
  EXPECT_EQ(readRegular(dir / "small", 100).value_or("?").size(), 100u);
  // The limit is inclusive: 100 bytes pass with a limit of 100 and fail with 99, with an error
  // instead of a shortened result.
  auto over = readRegular(dir / "small", 99);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text, "read " + dir / "small" + ": the file is too large to open");
  // A file whose size says nothing is held to the limit while it is read.
  EXPECT_FALSE(readRegular("/proc/self/status", 10));
  EXPECT_TRUE(readRegular("/proc/self/status", 1 << 20));
}

// A large file is read in pieces by several threads: it comes back whole, the reader hears how far
// it got in order up to the whole size, a reader that says stop stops it, and a file cut short
// meanwhile gives what was there from its start on, with no hole.
TEST_F(OSFilesTest, ALargeFileIsReadWholeByItsPieces) {
  // The size is odd, so pieces of any even size leave a shorter one at the end.
  std::string bytes((70 << 20) + 3, '\0');
  // The fixed seed gives the same bytes on every run, and random contents make a piece that lands
  // in the wrong place show up in the comparison.
  std::mt19937 rng(7);
  for (char& c : bytes)
    c = static_cast<char>(rng());
  dir.put("big", bytes);

  std::vector<std::uint64_t> told;
  auto read = files.ReadFileTold(dir / "big", [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(total, bytes.size());
    // The vector is filled without a lock, so this relies on progress calls never overlapping,
    // even though several threads read.
    told.push_back(done);
    return true;
  });
  ASSERT_TRUE(read);
  // Comparing inside EXPECT_TRUE keeps a failure from printing 70 MiB of bytes, as EXPECT_EQ would
  // try to do.
  EXPECT_TRUE(*read == bytes);
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(told.back(), bytes.size());

  auto stopped =
      files.ReadFileTold(dir / "big", [&](std::uint64_t, std::uint64_t) { return false; });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().text, "read " + dir / "big" + ": stopped");

  const std::size_t cut = 20 << 20;
  bool done = false;
  auto shrunk = files.ReadFileTold(dir / "big", [&](std::uint64_t, std::uint64_t) {
    // The file is cut once, at the first progress call, when the reader has already begun with the
    // full size in mind.
    if (!done) {
      EXPECT_EQ(::truncate((dir / "big").c_str(), cut), 0);
    }
    done = true;
    return true;
  });
  ASSERT_TRUE(shrunk);
  // Pieces beyond the cut may have been read before the truncation, so the length can be more than
  // 20 MiB. The prefix check then rules out a gap of zeros between pieces.
  EXPECT_GE(shrunk->size(), cut);
  EXPECT_TRUE(bytes.starts_with(*shrunk)) << shrunk->size();
}

TEST_F(OSFilesTest, MissingFolderFailsAsNotExistAndCreatesNothing) {
  auto st = files.WriteFile(dir / "no/such/file.txt", "x");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().kind, base::ErrorKind::NotExist);
  EXPECT_NE(st.error().text.find(dir / "no/such/file.txt"), std::string::npos) << st.error().text;
  EXPECT_EQ(describe(st.error()), "Path not found");
  EXPECT_TRUE(dir.names().empty());
}

TEST_F(OSFilesTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  dir.put("doc.txt", "precious");
  // The disk fills up: a file-size limit stops the write part-way.
  base::Status st;
  {
    // The limit of 4096 bytes is far below the 100000 being written. The inner block ends the
    // limit before the checks run, which is why st is declared outside it.
    testsupport::FileSizeLimit full(4096);
    ASSERT_TRUE(full.ok());
    st = files.WriteFile(dir / "doc.txt", std::string(100000, 'x'));
  }

  ASSERT_FALSE(st);
  // The error names the file the user asked to save, not the temporary one.
  EXPECT_TRUE(st.error().text.starts_with("write " + dir / "doc.txt" + ": ")) << st.error().text;
  EXPECT_EQ(dir.get("doc.txt"), "precious");
  EXPECT_THAT(dir.names(), ElementsAre("doc.txt"));
}

TEST_F(OSFilesTest, FailedRenameLeavesNoTemporary) {
  // A folder that is not empty cannot be renamed over.
  ASSERT_EQ(::mkdir((dir / "busy").c_str(), 0755), 0);
  dir.put("busy/inside", "x");
  // Calls writeNew directly because WriteFile refuses a folder as not a regular file and would
  // never reach the rename.
  auto st = writeNew(dir / "busy", "data", 0644);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().text.starts_with("rename " + dir / "busy" + ": ")) << st.error().text;
  EXPECT_THAT(dir.names(), ElementsAre("busy"));
  EXPECT_THAT(dir.names("busy"), ElementsAre("inside"));
}

// A read-only file in a folder closed to new files: neither a replace nor a write in place can
// save it. (One's own writable file there is written in place: see the SaveInPlace tests.)
TEST_F(OSFilesTest, UnwritableFolderRefusesTheSave) {
  // Permission bits do not stop the superuser: run as root, the save is made as another user,
  // whose folder and file these are.
  testsupport::SharedTempDir shared;
  const std::string ro = shared / "ro";
  ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
  shared.put("ro/doc.txt", "precious");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(ro.c_str(), otherUid, otherGid), 0);
    ASSERT_EQ(::chown((ro + "/doc.txt").c_str(), otherUid, otherGid), 0);
  }
  ASSERT_EQ(::chmod((ro + "/doc.txt").c_str(), 0444), 0);
  // The folder is closed last, since doc.txt has to be created in it first.
  ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  // The outcome travels back as a string and is judged outside the lambda. An empty result means
  // the change of user failed, which is different from any string the lambda returns.
  const auto said = unprivileged([&]() -> std::string {
    // Tries the folder's permission bits first: if a file can be created here, they do not bind
    // this user and the test would prove nothing.
    if (const int fd = ::open((ro + "/probe").c_str(), O_CREAT | O_WRONLY, 0600); fd >= 0) {
      ::close(fd);
      return "skip";
    }
    auto st = files.WriteFile(ro + "/doc.txt", "new");
    if (st) return "saved";
    // The prefix makes the final comparison fail when the kind is wrong, even if the wording
    // happens to match.
    return (st.error().kind == base::ErrorKind::Permission ? "" : "not a permission error: ") +
           describe(st.error());
  });
  if (!said) GTEST_SKIP() << "the superuser cannot become another user here";
  if (*said == "skip") GTEST_SKIP() << "permission bits do not stop this user";
  EXPECT_EQ(*said, "Permission denied");
  EXPECT_EQ(shared.get("ro/doc.txt"), "precious");
  EXPECT_THAT(shared.names("ro"), ElementsAre("doc.txt"));
}

// A name near the 255-byte limit leaves no room for the usual temporary name beside it: the
// temporary name is cut short instead of the save failing.
TEST_F(OSFilesTest, FilesWithLongNamesCanBeSaved) {
  // Both names are exactly 255 bytes: the second is 125 + 65 * 2. Its two-byte characters start at
  // odd offsets from 125 on, so a cut at an even offset among them would split one.
  struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"ASCII", std::string(255, 'n')},
      {"two-byte characters", std::string(125, 'x') +
                                  [] {
                                    std::string s;
                                    for (int i = 0; i < 65; ++i)
                                      s += "\xC3\xA9";
                                    return s;
                                  }()},
  };
  for (const auto& c : cases) {
    ASSERT_LE(c.name.size(), 255u) << c.what;
    dir.put(c.name, "old");
    ASSERT_TRUE(files.WriteFile(dir / c.name, "new")) << c.what;
    EXPECT_EQ(dir.get(c.name), "new") << c.what;
    EXPECT_THAT(dir.names(), ElementsAre(c.name)) << c.what << ": no temporary is left";
    ::unlink((dir / c.name).c_str());
  }
  for (const auto& c : cases) {
    const std::string temp = tempName(c.name);
    EXPECT_LE(temp.size(), 255u) << c.what;
    EXPECT_TRUE(base::utf8::valid(temp)) << c.what << ": a character was cut in half";
    EXPECT_TRUE(temp.starts_with(".nnn") || temp.starts_with(".xxx")) << temp;
  }
  EXPECT_TRUE(tempName("notes.txt").starts_with(".notes.txt.scribbly-"));
}

TEST_F(OSFilesTest, WriteNewSetsExactBitsWithoutTheMask) {
  MaskScope scope(077);
  // If the mask applied, the result would be 0644 & ~077 = 0600.
  ASSERT_TRUE(writeNew(dir / "exact", "x", 0644));
  EXPECT_EQ(modeOf(dir / "exact") & 07777, 0644);
}

// Whatever a file holds, opening it and saving it unchanged writes the same bytes back.
TEST_F(OSFilesTest, UnchangedFilesSaveByteForByte) {
  std::mt19937 rng(3);
  std::string binary(300000, '\0');
  for (char& c : binary)
    c = static_cast<char>(rng());
  // The string with nulls is given its length, 12, because building it from the literal alone
  // would stop at the first null and leave just "nul".
  const std::string cases[] = {
      binary,
      std::string("nul\0bytes\0\r\n", 12),
      std::string(10 << 20, 'L') + "\n",
      "lone\rcarriage\rreturns\r",
      "mixed\r\nendings\nhere\r\n",
      "\xEF\xBB\xBFmarked\r\n",
      "bad \xC3( utf-8\n",
  };
  for (const std::string& bytes : cases) {
    dir.put("f", bytes);
    auto read = files.ReadFile(dir / "f");
    ASSERT_TRUE(read);
    const decoded d = decodeFile(std::move(*read));
    // The text alone is not enough to rebuild the file: d.fmt has to carry along such things as
    // the byte order mark and the line endings.
    ASSERT_TRUE(files.WriteFile(dir / "f", encodeFile(d.text, d.fmt)));
    EXPECT_TRUE(dir.get("f") == bytes) << bytes.substr(0, 30);
  }
}

TEST_F(OSFilesTest, ReadFileErrors) {
  auto missing = files.ReadFile(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, base::ErrorKind::NotExist);
  EXPECT_EQ(missing.error().text, "open " + dir / "missing" + ": No such file or directory");

  auto folder = files.ReadFile(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, base::ErrorKind::Other);

  dir.put("empty", "");
  // The fallback "?" keeps a failed read from passing as an empty file.
  EXPECT_EQ(files.ReadFile(dir / "empty").value_or("?"), "");
  // A file whose size says nothing is still read to its end.
  EXPECT_FALSE(files.ReadFile("/proc/self/status").value_or("").empty());
}

TEST_F(OSFilesTest, ExistingFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give files away";
  dir.put("shared.txt", "old");
  // The test runs as the superuser, so a replacement file would belong to root unless the save
  // hands it back to this owner and group.
  ASSERT_EQ(::chown((dir / "shared.txt").c_str(), 65534, 65534), 0);
  ASSERT_TRUE(files.WriteFile(dir / "shared.txt", "new"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "shared.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

TEST_F(OSFilesTest, StatGivesSizeAndTimeToTheNanosecond) {
  dir.put("f", "12345");
  // utimensat takes the access time first and the modification time second. The odd nanoseconds
  // reveal any rounding to seconds or microseconds.
  const struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "f").c_str(), times, 0), 0);
  auto info = files.Stat(dir / "f");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Size, 5);
  EXPECT_EQ(info->ModTime.time_since_epoch(),
            std::chrono::seconds(1700000000) + std::chrono::nanoseconds(123456789));
  EXPECT_EQ(files.Stat(dir / "missing").error().kind, base::ErrorKind::NotExist);
}

TEST_F(OSFilesTest, ReadDirSortsAndFollowsLinks) {
  ASSERT_EQ(::mkdir((dir / "b-dir").c_str(), 0755), 0);
  dir.put("a.txt", "");
  dir.put("B.txt", "");
  ASSERT_EQ(::symlink("b-dir", (dir / "link-to-dir").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("a.txt", (dir / "link-to-file").c_str()), 0);
  const Files::Listing l = files.ReadDir(dir.path());
  ASSERT_FALSE(l.err);
  std::vector<std::string> got;
  for (const FileEntry& e : l.entries)
    got.push_back(e.Name + (e.Dir ? "/" : ""));
  // Names sort by byte value, so "B.txt" comes before "a.txt". A link to a folder counts as a
  // folder, and a dangling link is still listed, as a non-folder.
  EXPECT_THAT(got,
              ElementsAre("B.txt", "a.txt", "b-dir/", "dangling", "link-to-dir/", "link-to-file"));

  const Files::Listing none = files.ReadDir(dir / "missing");
  ASSERT_TRUE(none.err);
  EXPECT_EQ(none.err->kind, base::ErrorKind::NotExist);
  EXPECT_TRUE(none.entries.empty());
}

TEST(OSFiles, AbsCleans) {
  OSFiles files;
  const struct {
    std::string in, want;
  } cases[] = {
      {"/", "/"}, {"/a/./b//c/../d/", "/a/b/d"}, {"/..", "/"}, {"/a/../../b", "/b"}, {"//x", "/x"},
  };
  // For "/a/./b//c/../d/" the dot and the empty part drop out, ".." cancels c and the last slash
  // goes, leaving /a/b/d. A ".." at the root stays at the root.
  for (const auto& c : cases)
    EXPECT_EQ(files.Abs(c.in).value_or("?"), c.want) << c.in;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(files.Abs("x/../y.txt").value_or("?"), std::string(cwd) + "/y.txt");
  EXPECT_EQ(files.Abs("").value_or("?"), std::string(cwd));
  EXPECT_TRUE(files.Drives().empty());
}

// Home folders: $HOME while it names one from the root, else the password database's; a user by
// name through the database alone, and never a name that no user could have.
TEST(OSFiles, HomeFolders) {
  OSFiles files;
  const passwd* me = ::getpwuid(::getuid());
  ASSERT_NE(me, nullptr);
  // Copied at once, because getpwuid may reuse its storage and the call for user 0 below could
  // overwrite what me points to.
  const std::string mine = me->pw_dir;
  const passwd* root = ::getpwuid(0);
  ASSERT_NE(root, nullptr);
  const std::string rootName = root->pw_name, rootHome = root->pw_dir;
  struct Case {
    const char* home;  // $HOME; null: not set
    std::string user;
    std::string want;  // empty: refused
  };
  // HOME stays set in the cases that name a user, so an answer wrongly taken from it would show up
  // as /some/where.
  const Case cases[] = {
      {"/some/where", "", "/some/where"},
      {nullptr, "", mine},
      {"", "", mine},
      {"relative/place", "", mine},
      {"/some/where", rootName, rootHome},
      {"/some/where", "no-such-user-here", ""},
      {"/some/where", "a/b", ""},
      {"/some/where", "-x", ""},
      {"/some/where", "a b", ""},
      {"/some/where", std::string(300, 'a'), ""},
  };
  for (const Case& c : cases) {
    testsupport::EnvScope home("HOME", c.home);
    const auto got = files.Home(c.user);
    if (c.want.empty()) {
      EXPECT_FALSE(got) << c.user;
      continue;
    }
    EXPECT_EQ(got.value_or("?"), c.want) << (c.home ? c.home : "(unset)") << " " << c.user;
  }
  testsupport::EnvScope home("HOME", "/x");
  EXPECT_EQ(files.Home("no-such-user-here").error().kind, base::ErrorKind::NotExist);
}

}  // namespace
}  // namespace editor
