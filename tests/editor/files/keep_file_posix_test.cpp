// Saves that keep the file as it was, on the real file system: its other names (hard links), its
// access control list and extended attributes, its setuid and setgid bits, a file that is a mount
// point, and a disk that fills up part-way through a write in place. Much of it is only real as
// another user, or with mounts of the test's own, which need the superuser: run as root, the
// cases run both as root and as another user; run as anyone else, those cases are skipped.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/files/osfiles.h"
#include "support/as_other_user.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::otherGid;
using testsupport::otherUid;

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string readFile(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
      out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool all = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && all;
}

// attr is the value of one extended attribute of a file, or "(none)".
std::string attr(const std::string& path, const char* name) {
  std::string v(65536, '\0');
  const ssize_t n = ::getxattr(path.c_str(), name, v.data(), v.size());
  if (n < 0) return "(none)";
  v.resize(static_cast<std::size_t>(n));
  return v;
}

bool setAttr(const std::string& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

void le(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// An access control list in the system's own form (a version, then tag, permissions and id for
// each entry, as setfacl would set it): the owner rw, the user nobody rw, the group r, the mask
// rw, others nothing.
std::string aclWithNobody() {
  std::string s;
  le(s, 2, 4);
  const struct {
    std::uint32_t tag, perm, id;
  } entries[] = {
      {0x01, 6, ~0u}, {0x02, 6, otherUid}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  for (const auto& e : entries) {
    le(s, e.tag, 2);
    le(s, e.perm, 2);
    le(s, e.id, 4);
  }
  return s;
}

// File capabilities in the system's own form (revision 2): CAP_NET_BIND_SERVICE, permitted and
// effective.
std::string netBindCapability() {
  std::string s;
  le(s, 0x02000001, 4);
  le(s, 1u << 10, 4);  // permitted, low word
  le(s, 0, 4);         // inheritable, low word
  le(s, 0, 4);
  le(s, 0, 4);
  return s;
}

// What one save came to, carried back from a child as text.
struct outcome {
  std::string err;  // empty on success
  std::vector<std::string> dropped;
  bool held = false;
};

std::string encode(const outcome& o) {
  std::string s = o.err + '\n' + (o.held ? "held" : "-");
  for (const std::string& d : o.dropped)
    s += '\n' + d;
  return s;
}

outcome decode(const std::string& s) {
  outcome o;
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t nl = s.find('\n', at);
    parts.push_back(s.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (parts.size() < 2)
    return {.err = "(a garbled answer: " + s + ")", .dropped = {}, .held = false};
  o.err = parts[0];
  o.held = parts[1] == "held";
  o.dropped.assign(parts.begin() + 2, parts.end());
  return o;
}

class KeepFile : public testing::Test {
 protected:
  void SetUp() override {
    if (!root) return;
    // Each user's recovery copies in a folder of their own.
    ASSERT_EQ(::mkdir((dir / "cache-other").c_str(), 0700), 0);
    ASSERT_EQ(::chown((dir / "cache-other").c_str(), otherUid, otherGid), 0);
  }
  std::string cacheOf(bool other) const { return dir / (other ? "cache-other" : "cache-own"); }

  // saveAs writes text to path as this process or as the other user.
  outcome saveAs(bool other, const std::string& path, const std::string& text) {
    auto run = [this, other, path, text] {
      OSFiles files(cacheOf(other));
      saveNotes notes;
      // In blocks, as a document's lines are written.
      auto st = files.WriteFileNoted(
          path,
          [&](const byteSink& out) {
            for (std::size_t at = 0; at < text.size(); at += std::size_t{1} << 18) {
              if (!out(std::string_view(text).substr(at, std::size_t{1} << 18))) return false;
            }
            return true;
          },
          notes);
      return encode({st ? "" : st.error().text, notes.dropped, notes.copyHeld});
    };
    if (!other) return decode(run());
    auto said = testsupport::asOtherUserSays(run);
    if (!said) return {.err = "(the other user could not be become)", .dropped = {}, .held = false};
    return decode(*said);
  }

  // A folder and a file in it, both the user's, the file holding the old text.
  std::string fileOf(bool other, const std::string& sub, mode_t mode = 0644) {
    const std::string folder = dir / sub;
    EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/doc.txt";
    dir.put(sub + "/doc.txt", oldText);
    if (other) {
      EXPECT_EQ(::chown(folder.c_str(), otherUid, otherGid), 0);
      EXPECT_EQ(::chown(path.c_str(), otherUid, otherGid), 0);
    }
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }

  const bool root = ::geteuid() == 0;
  const std::string oldText = "the old text, longer than the new one\n";
  testsupport::SharedTempDir dir;
};

TEST_F(KeepFile, ASaveKeepsWhatTheFileHad) {
  struct Case {
    const char* what;
    bool other;  // saved by the other user, whose file and folder it is
    bool root;   // only the superuser can give it
    std::function<bool(const std::string&)> give;
    // The saved file still has it: empty, else what it lacks.
    std::function<std::string(const std::string&)> lacks;
  };
  auto linkKept = [](const std::string& p) -> std::string {
    const struct stat a = statOf(p), b = statOf(p + ".link");
    if (a.st_ino != b.st_ino || a.st_nlink != 2) return "the link is split";
    return readFile(p + ".link") == "new\n" ? "" : "the other name does not read the new text";
  };
  auto attrKept = [](const char* name, const std::string& value) {
    return [name, value](const std::string& p) {
      return attr(p, name) == value ? std::string() : std::string(name) + " is not as it was";
    };
  };
  auto giveAttr = [](const char* name, const std::string& value) {
    return [name, value](const std::string& p) { return setAttr(p, name, value); };
  };
  auto modeKept = [](mode_t mode) {
    return [mode](const std::string& p) {
      return (statOf(p).st_mode & 07777) == mode ? std::string() : "its mode is not kept";
    };
  };
  auto giveMode = [](mode_t mode) {
    return [mode](const std::string& p) { return ::chmod(p.c_str(), mode) == 0; };
  };
  auto link = [](const std::string& p) { return ::link(p.c_str(), (p + ".link").c_str()) == 0; };
  const std::string acl = aclWithNobody();
  const Case cases[] = {
      {"a hard link", false, false, link, linkKept},
      {"a hard link", true, false, link, linkKept},
      {"an access control list", false, false, giveAttr("system.posix_acl_access", acl),
       attrKept("system.posix_acl_access", acl)},
      {"an access control list", true, false, giveAttr("system.posix_acl_access", acl),
       attrKept("system.posix_acl_access", acl)},
      {"a user attribute", false, false, giveAttr("user.origin", "scanner 7"),
       attrKept("user.origin", "scanner 7")},
      {"a user attribute", true, false, giveAttr("user.origin", "scanner 7"),
       attrKept("user.origin", "scanner 7")},
      {"the setuid and setgid bits", false, false, giveMode(06755), modeKept(06755)},
      {"the setuid and setgid bits", true, false, giveMode(06755), modeKept(06755)},
      // A folder's default access list goes to every new file made in it, the temporary too.
      {"no access control list in a folder with a default one", false, false,
       [&](const std::string& p) {
         return setAttr(p.substr(0, p.rfind('/')), "system.posix_acl_default", acl);
       },
       attrKept("system.posix_acl_access", "(none)")},
      {"a trusted attribute (the superuser's)", false, true, giveAttr("trusted.note", "kept"),
       attrKept("trusted.note", "kept")},
      {"file capabilities", false, true, giveAttr("security.capability", netBindCapability()),
       attrKept("security.capability", netBindCapability())},
      // Set by the superuser: the user may not give it to a new file, so the save goes in place.
      {"a security attribute the user may not set", true, true,
       giveAttr("security.audit", "level 2"), attrKept("security.audit", "level 2")},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string what = std::string(c.what) + (c.other ? ", as another user" : "");
    const std::string sub = "f" + std::to_string(n++);
    if ((c.other || c.root) && !root) {
      std::cout << "[ SKIPPED  ] " << what << ": needs the superuser\n";
      continue;
    }
    const std::string path = fileOf(c.other, sub);
    if (!c.give(path)) {
      // Not every file system takes every namespace (trusted.* on some, capabilities in a user
      // namespace): nothing to keep then.
      std::cout << "[ SKIPPED  ] " << what << ": this file system does not take it ("
                << std::strerror(errno) << ")\n";
      continue;
    }
    const auto inode = statOf(path).st_ino;
    const outcome o = saveAs(c.other, path, "new\n");
    EXPECT_EQ(o.err, "") << what;
    EXPECT_EQ(dir.get(sub + "/doc.txt"), "new\n") << what;
    EXPECT_EQ(c.lacks(path), "") << what;
    EXPECT_EQ(statOf(path).st_uid, c.other ? otherUid : ::geteuid()) << what;
    EXPECT_THAT(o.dropped, IsEmpty()) << what;
    EXPECT_FALSE(o.held) << what;
    // Where the save went in place, the old bytes it kept and the copy of the text are gone.
    const auto names = dir.names(sub);
    EXPECT_TRUE(names.size() <= 2 && names[0] == "doc.txt") << what << ": " << names.size();
    EXPECT_TRUE(absent(cacheOf(c.other)) ||
                dir.names(c.other ? "cache-other" : "cache-own").empty())
        << what;
    if (std::string(c.what).starts_with("a hard link") ||
        std::string(c.what).starts_with("a security")) {
      EXPECT_EQ(statOf(path).st_ino, inode) << what << ": written in place";
    }
  }
}

// Where neither a new file nor a write in place can keep something (the file may not be written,
// so it is replaced as its folder allows), the save goes through and says what it left behind.
TEST_F(KeepFile, ASaveTellsWhatItCouldNotKeep) {
  struct Case {
    const char* what;
    uid_t fileOwner;
    mode_t mode;
    std::function<bool(const std::string&)> give;
    std::vector<std::string> dropped;
  };
  if (!root) GTEST_SKIP() << "needs the superuser, to act as another user";
  const Case cases[] = {
      {"one's own read-only file with an attribute only the superuser may set",
       otherUid,
       0444,
       [](const std::string& p) { return setAttr(p, "security.audit", "level 2"); },
       {"security.audit"}},
      {"another user's read-only setuid file in one's own folder",
       0,
       04555,
       [](const std::string&) { return true; },
       {"owner", "group", "setuid bit"}},
      {"one's own read-only file with another name",
       otherUid,
       0444,
       [](const std::string& p) { return ::link(p.c_str(), (p + ".link").c_str()) == 0; },
       {"hard links (they keep the old text)"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string sub = "f" + std::to_string(n++);
    const std::string path = fileOf(true, sub);
    ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    ASSERT_TRUE(c.give(path)) << c.what;
    const outcome o = saveAs(true, path, "new\n");
    EXPECT_EQ(o.err, "") << c.what;
    EXPECT_EQ(dir.get(sub + "/doc.txt"), "new\n") << c.what;
    EXPECT_EQ(o.dropped, c.dropped) << c.what;
    EXPECT_EQ(statOf(path).st_mode & 0777, c.mode & 0777) << c.what;
  }
  EXPECT_EQ(dir.get("f2/doc.txt.link"), oldText);
}

// Written over in place, a file that may be written but not read could not get its old bytes back
// after a failure: it is left as it is.
TEST_F(KeepFile, AFileThatCannotBeReadIsNotWrittenOverInPlace) {
  if (!root) GTEST_SKIP() << "needs the superuser, to act as another user";
  const std::string path = fileOf(false, "root's", 0222);
  const outcome o = saveAs(true, path, "new\n");
  EXPECT_EQ(o.err, "write " + path + ": its old text can't be read to keep it meanwhile " +
                       "(Permission denied)");
  EXPECT_EQ(dir.get("root's/doc.txt"), oldText);
  EXPECT_FALSE(o.held);
  EXPECT_THAT(dir.names("cache-other"), IsEmpty()) << "nothing is written for it at all";
}

// A file mounted over another (as containers have /etc/hosts) cannot be renamed over: it is
// written in place, and the file it shows is the one that changes.
TEST_F(KeepFile, AMountPointIsWrittenInPlace) {
  struct Case {
    const char* what;
    bool otherDisk;  // the file mounted comes from another file system
  };
  for (const Case c : {Case{"a file of the same file system", false},
                       Case{"a file of another file system", true}}) {
    const std::string sub = c.otherDisk ? "other" : "same";
    auto said = testsupport::inPrivateMounts([&]() -> std::string {
      const std::string folder = dir / sub;
      if (::mkdir(folder.c_str(), 0755) != 0) return "mkdir";
      std::string from = folder + "/source.txt";
      if (c.otherDisk) {
        if (::mkdir((folder + "/disk").c_str(), 0755) != 0) return "mkdir disk";
        if (auto err = testsupport::mountSmallDisk(folder + "/disk", 1 << 20); !err.empty()) {
          return err;
        }
        from = folder + "/disk/source.txt";
      }
      for (const std::string& p : {from, folder + "/hosts"}) {
        if (!writeFile(p, oldText)) return "create " + p;
      }
      if (auto err = testsupport::bindMount(from, folder + "/hosts"); !err.empty()) return err;
      const outcome o = saveAs(false, folder + "/hosts", "new\n");
      if (!o.err.empty()) return "the save failed: " + o.err;
      if (!o.dropped.empty()) return "the save could not keep " + o.dropped[0];
      if (readFile(from) != "new\n") return "the mounted file reads " + readFile(from);
      if (dir.names(sub).size() != 2) return "a temporary file is left";
      return "";
    });
    if (!said) GTEST_SKIP() << "this system does not let the test mount (not root, or a container)";
    EXPECT_EQ(*said, "") << c.what;
    // Nothing is left beside it once the mounts are gone.
    EXPECT_THAT(dir.names(sub),
                c.otherDisk ? ElementsAre("disk", "hosts") : ElementsAre("hosts", "source.txt"))
        << c.what;
    // The file under the mount point was never touched.
    EXPECT_EQ(dir.get(sub + "/hosts"), oldText) << c.what;
    if (!c.otherDisk) {
      EXPECT_EQ(dir.get(sub + "/source.txt"), "new\n");
    }
    EXPECT_THAT(dir.names("cache-own"), IsEmpty()) << c.what;
  }
}

// The disk fills up half-way through writing over a file in place: the old bytes are put back,
// the error names the file and the reason, and the copy of the new text stays.
TEST_F(KeepFile, AFullDiskPartWayThroughAWriteInPlaceLeavesTheOldFile) {
  struct Case {
    const char* what;
    bool other;  // saved by the other user
    std::size_t old;
  };
  for (const Case c : {Case{"a hard-linked file", false, 100'000},
                       Case{"another user's file, as that user", true, 100'000},
                       // Full once the writing has gone to a thread of its own (from 8 MB on).
                       Case{"a large hard-linked file", false, 10 << 20}}) {
    const std::string bigOld(c.old, 'o');
    const std::string bigNew = std::string(60'000, 'n') + bigOld;
    const std::string disk = dir / (c.other ? "disk-other" : "disk-" + std::to_string(c.old));
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    const std::string path = disk + "/folder/doc.txt";
    auto said = testsupport::inPrivateMounts([&]() -> std::string {
      if (auto err = testsupport::mountSmallDisk(disk, c.old + (156 << 10)); !err.empty()) {
        return err;
      }
      // Root's folder and file: the other user may write the file but make nothing beside it.
      if (::mkdir((disk + "/folder").c_str(), 0755) != 0) return "mkdir";
      if (!writeFile(path, bigOld) || !writeFile(disk + "/filler", "")) return "create";
      if (c.other) {
        if (::chmod(path.c_str(), 0666) != 0) return "chmod";
      } else if (::link(path.c_str(), (disk + "/folder/other-name").c_str()) != 0) {
        return "link";
      }
      // Every block the file does not hold yet is taken.
      const int fill = ::open((disk + "/filler").c_str(), O_WRONLY);
      const std::string block(4096, 'f');
      while (::write(fill, block.data(), block.size()) > 0) {
      }
      ::close(fill);

      const outcome o = saveAs(c.other, path, bigNew);
      std::string problems;
      if (o.err != "write " + path + ": No space left on device") {
        problems += "the error reads \"" + o.err + "\"; ";
      }
      if (!o.held) problems += "the copy is not said to be held; ";
      if (readFile(path) != bigOld) problems += "the file does not hold its old text; ";
      // The copy is found as a later editor of the same user finds it.
      auto copyHolds = [&]() -> std::string {
        OSFiles later(cacheOf(c.other));
        auto copies = later.RecoveryCopies();
        if (!copies) return "the copies are not listed; ";
        std::vector<copyInfo> mine;
        for (const copyInfo& i : *copies)
          if (i.path == path) mine.push_back(i);
        if (mine.size() != 1) return "the copy is not listed once; ";
        auto got = later.LoadCopy(mine.front().id, nullptr);
        return !got || got->damage || got->bytes != bigNew ? "the copy does not hold the new text; "
                                                           : "";
      };
      if (!c.other) {
        problems += copyHolds();
      } else if (auto told = testsupport::asOtherUserSays(copyHolds)) {
        problems += *told;
      } else {
        problems += "(the other user could not be become); ";
      }
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(cacheOf(c.other), ec))
        if (e.path().extension() == ".old") problems += "the old bytes are still kept; ";
      std::vector<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(disk + "/folder"))
        names.push_back(e.path().filename().string());
      if (names.size() != (c.other ? 1u : 2u)) problems += "a temporary file is left; ";
      return problems;
    });
    if (!said) GTEST_SKIP() << "this system does not let the test mount (not root, or a container)";
    EXPECT_EQ(*said, "") << c.what;
  }
}

}  // namespace
}  // namespace editor
