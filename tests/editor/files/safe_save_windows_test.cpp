// Saves on Windows keep the file as it was: a replace that leaves the attributes, the creation
// time, the owner and the alternate data streams, a write in place for a file with other names or
// one that another program keeps from being replaced, paths past MAX_PATH, and the words for a
// file that another program holds open.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/win.h"
#include "editor/files/osfiles.h"
#include "editor/files/paths.h"
#include "editor/files/wording.h"

namespace editor {
namespace {

using base::win::filePath;
using base::win::narrow;

// A handle opened with all three lets others read, write, rename or delete the file meanwhile, so
// a look at a file does not get in the way of a save.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A path that can't be looked up gives INVALID_FILE_ATTRIBUTES, which has all bits set, rather
// than an error.
DWORD attrs(const std::string& path) {
  return ::GetFileAttributesW(filePath(path).c_str());
}

// removeTree deletes a folder and everything in it, long paths too.
void removeTree(const std::string& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW(filePath(joinPath(dir, "*")).c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view name = fd.cFileName;
      // Every folder lists itself and its parent; following either would recurse without end or
      // delete outside the tree.
      if (name == L"." || name == L"..") continue;
      // The attributes are cleared before the delete because DeleteFileW refuses a read-only file,
      // and the attribute test leaves one behind.
      const std::string path = joinPath(dir, narrow(name));
      ::SetFileAttributesW(filePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      // fd was filled in when the entry was listed, so it still tells a folder from a file after
      // the reset above.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(path);
      } else {
        ::DeleteFileW(filePath(path).c_str());
      }
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryW(filePath(dir).c_str());
}

// Tells whether two looks at a name reached the same file. The index is unique only within one
// volume, which is enough here, as the files compared lie in one folder.
struct fileId {
  DWORD links = 0;
  std::uint64_t index = 0;
  FILETIME created{};
};

// A file that can't be opened or queried gives the default, all zeros, so a link count of 0 means
// that the look failed.
fileId idOf(const std::string& path) {
  fileId out;
  HANDLE h = ::CreateFileW(filePath(path).c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  if (h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info)) {
    out.links = info.nNumberOfLinks;
    // The index comes in two 32-bit halves; high 1 and low 5 make 4294967301. The cast comes
    // before the shift because shifting a 32-bit value by 32 is undefined.
    out.index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.created = info.ftCreationTime;
  }
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  return out;
}

bool sameTime(FILETIME a, FILETIME b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// An owner that the test can give a file: the Administrators group, which an elevated user (and
// Wine's) may make the owner without any privilege.
std::vector<BYTE> administrators() {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  // Goes in as the room in the buffer and comes back as the length of the SID.
  DWORD n = static_cast<DWORD>(sid.size());
  if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid.data(), &n)) return {};
  // Cut to the real length, so that it compares equal to what ownerOf returns, which holds no
  // spare bytes either.
  sid.resize(n);
  return sid;
}

std::vector<BYTE> ownerOf(const std::string& path) {
  // Will point into the descriptor sd, not to memory of its own, so the bytes have to be copied
  // out before sd is freed.
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  std::wstring p = filePath(path);
  if (::GetNamedSecurityInfoW(p.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &sd) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<BYTE> out(static_cast<BYTE*>(owner),
                        static_cast<BYTE*>(owner) + ::GetLengthSid(owner));
  ::LocalFree(sd);
  return out;
}

// Gives each test a new folder of its own, with the recovery folder inside it, so that one
// removeTree clears up both.
class WinSave : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    // The random number keeps runs at the same time apart. If the name is taken all the same,
    // CreateDirectoryW fails and the test stops instead of sharing the folder.
    dir = joinPath(narrow(tmp), "edit-save-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(::CreateDirectoryW(filePath(dir).c_str(), nullptr));
    files.RecoveryDir = at("recovery");
  }
  void TearDown() override { removeTree(dir); }

  std::string at(const std::string& name) const { return joinPath(dir, name); }
  // Writes the bytes straight through the system, so a test's starting state does not depend on
  // the code under test. A failed ASSERT here leaves only this helper, and the calling test goes
  // on.
  void put(const std::string& path, const std::string& bytes) const {
    HANDLE h = ::CreateFileW(filePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD n = 0;
    ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
  }
  // A read that fails gives a text that no test writes, so it shows up as a failed comparison.
  std::string get(const std::string& path) const {
    return OSFiles().ReadFile(path).value_or("(unreadable)");
  }
  // The names in the folder but the recovery folder: a save leaves no temporary file, no backup.
  std::vector<std::string> names(const std::string& in = "") {
    std::vector<std::string> out;
    for (const auto& e : files.ReadDir(in.empty() ? dir : in).entries)
      if (e.Name != "recovery") out.push_back(e.Name);
    return out;
  }
  // What the recovery folder holds: a save that went through leaves no copy and no old bytes.
  std::vector<std::string> kept() {
    std::vector<std::string> out;
    // Entries ending in .path may stay after a save and are not counted.
    for (const auto& e : files.ReadDir(at("recovery")).entries)
      if (!e.Name.ends_with(".path")) out.push_back(e.Name);
    return out;
  }

  std::string dir;
  OSFiles files;
};

TEST_F(WinSave, AReplaceKeepsTheAttributesAndTheCreationTime) {
  const struct {
    const char* name;
    DWORD attrs;
  } cases[] = {
      {"plain.txt", FILE_ATTRIBUTE_ARCHIVE},
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
      {"system.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"locked.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
      {"unindexed.txt", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
  };
  // 2001-02-03, long before the test.
  const FILETIME created{0x8C7A0000, 0x01C08DA4};
  std::vector<std::string> want;
  for (const auto& c : cases) {
    const std::string path = at(c.name);
    put(path, "the old text, longer than the new");
    // The right to write attributes is enough for SetFileTime; the null arguments leave the access
    // and write times as they are.
    HANDLE h = ::CreateFileW(filePath(path).c_str(), FILE_WRITE_ATTRIBUTES, shareAll, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    ::SetFileTime(h, &created, nullptr, nullptr);
    ::CloseHandle(h);
    // Not every system keeps a creation time of its own (Wine's on Linux does not).
    const bool timeKept = sameTime(idOf(path).created, created);
    ASSERT_TRUE(::SetFileAttributesW(filePath(path).c_str(), c.attrs));
    // What the file system keeps of them (Wine's keeps no "not content indexed").
    const DWORD ignore = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL;
    // The system sets the archive bit itself when a file is written, and "normal" only stands for
    // no other attribute, so neither is compared. For locked.txt, read-only (1) and hidden (2)
    // leave 3.
    const DWORD had = attrs(path) & ~ignore;
    const std::uint64_t index = idOf(path).index;

    ASSERT_TRUE(files.WriteFile(path, "new text")) << c.name;
    EXPECT_NE(idOf(path).index, index) << c.name << ": replaced, not written over in place";
    EXPECT_EQ(get(path), "new text") << c.name;
    EXPECT_EQ(attrs(path) & ~ignore, had) << c.name;
    if (timeKept) {
      EXPECT_TRUE(sameTime(idOf(path).created, created)) << c.name;
    }
    want.push_back(c.name);
  }
  // The cases are not in alphabetical order, and the vectors are compared element by element.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names(), want) << "no temporary file or backup is left";
  EXPECT_TRUE(kept().empty());
}

TEST_F(WinSave, AnAlternateDataStreamIsKept) {
  const std::string path = at("download.txt");
  put(path, "old");
  const std::string zone = "[ZoneTransfer]\r\nZoneId=3\r\n";
  put(path + ":Zone.Identifier", zone);
  WIN32_FIND_STREAM_DATA stream;
  HANDLE found = ::FindFirstStreamW(filePath(path).c_str(), FindStreamInfoStandard, &stream, 0);
  bool streams = false;
  if (found != INVALID_HANDLE_VALUE) {
    do {
      // The system reports the name with its type behind it, as ":Zone.Identifier:$DATA", so only
      // the start is compared.
      streams = streams || std::wstring_view(stream.cStreamName).starts_with(L":Zone.Identifier");
    } while (::FindNextStreamW(found, &stream));
    ::FindClose(found);
  }
  // Wine writes "download.txt:Zone.Identifier" as a file of that name beside the other.
  if (!streams) GTEST_SKIP() << "this file system has no alternate data streams";
  ASSERT_TRUE(files.WriteFile(path, "new"));
  EXPECT_EQ(get(path), "new");
  EXPECT_EQ(get(path + ":Zone.Identifier"), zone);
}

TEST_F(WinSave, TheOwnerIsKeptWhereWindowsLetsItBeGiven) {
  const std::string path = at("owned.txt");
  put(path, "old");
  std::vector<BYTE> owner = administrators();
  std::wstring p = filePath(path);
  // Checked from left to right: there is a SID to give, the file does not have that owner already
  // (keeping it would then prove nothing), the call succeeds, and the new owner really shows
  // afterwards.
  if (owner.empty() || ownerOf(path) == owner ||
      ::SetNamedSecurityInfoW(p.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner.data(),
                              nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
      ownerOf(path) != owner) {
    GTEST_SKIP() << "this user cannot give a file to the Administrators";
  }
  ASSERT_TRUE(files.WriteFile(path, "new"));
  EXPECT_EQ(get(path), "new");
  EXPECT_EQ(ownerOf(path), owner);
}

TEST_F(WinSave, AFileWithHardLinksIsWrittenInPlace) {
  const std::string a = at("a.txt");
  const std::string b = at("b.txt");
  put(a, "the old text of both names");
  if (!::CreateHardLinkW(filePath(b).c_str(), filePath(a).c_str(), nullptr)) {
    GTEST_SKIP() << "this file system has no hard links";
  }
  const fileId before = idOf(a);
  ASSERT_EQ(before.links, 2u);
  // First shorter than the 26 bytes there, so a write that did not cut the file would leave 21 old
  // bytes at the end; then longer than the 5 bytes of "short", so the file has to grow.
  for (const std::string text : {"short", "a new text longer than the old one was, by far"}) {
    ASSERT_TRUE(files.WriteFile(a, text));
    EXPECT_EQ(get(a), text);
    // A replace would put a new file under the first name only and leave this one with the old
    // text.
    EXPECT_EQ(get(b), text) << "the other name holds the new text too";
    EXPECT_EQ(idOf(a).index, before.index) << "the same file";
    EXPECT_EQ(idOf(b).links, 2u);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(kept().empty()) << "the copy and the old bytes go once the write is done";
}

TEST_F(WinSave, AWriteInPlaceThatFailsPutsTheOldTextBack) {
  const std::string a = at("a.txt");
  const std::string b = at("b.txt");
  // 3145730 bytes, longer than the new text, so putting it back has to restore the end of the file
  // as well as the part written over.
  const std::string old = std::string(3 << 20, 'o') + "\r\n";
  put(a, old);
  if (!::CreateHardLinkW(filePath(b).c_str(), filePath(a).c_str(), nullptr)) {
    GTEST_SKIP() << "this file system has no hard links";
  }
  // Whole for the recovery copy, which is written first; cut off after a megabyte for the file.
  const std::string text(2 << 20, 'n');
  int calls = 0;
  // Called once for each target. The second call hands over 1048576 of the 2097152 bytes and then
  // returns false, which is how a source says that it failed; out runs before the "&& false".
  const byteSource src = [&](const byteSink& out) {
    if (++calls == 1) return out(text);
    return out(std::string_view(text).substr(0, 1 << 20)) && false;
  };
  saveNotes notes;
  auto st = files.WriteFileNoted(a, src, notes);
  ASSERT_FALSE(st);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(notes.copyHeld);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not megabytes of text.
  EXPECT_TRUE(get(a) == old) << "the old text is back, " << get(a).size() << " bytes";
  EXPECT_TRUE(get(b) == old);
  EXPECT_TRUE(files.LoadRecovery(a).value_or("") == text) << "the copy holds the new text";
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(WinSave, AFileHeldOpenByAnotherProgram) {
  const std::string path = at("held.txt");
  put(path, "old");
  {
    // Opened with no sharing at all: neither a replace nor a write in place can have it.
    HANDLE other =
        ::CreateFileW(filePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    auto st = files.WriteFile(path, "new");
    // Both results are taken while the other handle is open and checked after it is closed, so a
    // failed ASSERT can't leave the file locked when TearDown deletes the folder.
    auto read = files.ReadFile(path);
    ::CloseHandle(other);
    ASSERT_FALSE(st);
    EXPECT_EQ(fileMessage("Can't save ", path, st.error(), 200),
              "Can't save " + path + ": another program has the file open");
    ASSERT_FALSE(read);
    EXPECT_EQ(fileMessage("Can't open ", path, read.error(), 200),
              "Can't open " + path + ": another program has the file open");
    EXPECT_EQ(get(path), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"held.txt"}) << "nothing is left beside it";
    EXPECT_TRUE(kept().empty());
  }
  {
    // Open for reading and writing by others, but not to be renamed: written in place.
    HANDLE other =
        ::CreateFileW(filePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    // Without FILE_SHARE_DELETE Windows refuses to rename or delete the file, while writing to it
    // is still allowed.
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    auto st = files.WriteFile(path, "new text");
    char buf[16] = {};
    DWORD got = 0;
    ::ReadFile(other, buf, sizeof buf, &got, nullptr);
    ::CloseHandle(other);
    ASSERT_TRUE(st) << st.error().text;
    // This handle was opened before the save, so it sees the new text only if the same file was
    // written over.
    EXPECT_EQ(std::string(buf, got), "new text") << "the other program reads the new text";
    EXPECT_EQ(get(path), "new text");
    EXPECT_EQ(names(), std::vector<std::string>{"held.txt"});
  }
}

TEST_F(WinSave, APathPastMaxPath) {
  std::string folder = dir;
  // Five names of 60 characters with their separators make 305, and the file name adds 10 more:
  // past MAX_PATH (260), though each single name is within the limit for one.
  for (char c = 'a'; c <= 'e'; ++c)
    folder = joinPath(folder, std::string(60, c));
  ASSERT_TRUE(makeDirs(folder, 0755));
  const std::string path = joinPath(folder, "notes.txt");
  ASSERT_GT(path.size(), 300u);
  ASSERT_TRUE(files.WriteFile(path, "one\r\n"));
  ASSERT_TRUE(files.WriteFile(path, "two\r\n")) << "replaced";
  EXPECT_EQ(files.ReadFile(path).value_or("?"), "two\r\n");
  // The path comes back just as it was given, without a long-path prefix.
  EXPECT_EQ(files.Abs(path).value_or("?"), path);
  auto info = files.Stat(path);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Size, 5);
  EXPECT_EQ(names(folder), std::vector<std::string>{"notes.txt"});
  // The recovery copy has to be found again from a long document path too.
  ASSERT_TRUE(files.SaveRecovery(path, "changed"));
  EXPECT_EQ(files.LoadRecovery(path).value_or("?"), "changed");
}

}  // namespace
}  // namespace editor
