// OSFiles on Windows: drive letters and backslashes, the read-only attribute as the owner's
// write bit, the safe replace, listings and the recovery store.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/sha256.h"
#include "base/utf16.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"
#include "editor/files/wording.h"
#include "support/scripted_screen.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// Exercises OSFiles against real files in a fresh folder under the system's temporary folder. Most
// tests act through OSFiles and then look at the disk by another route, plain streams or Win32
// attribute calls, so a mistake shared by its reading and writing would still show. The recovery
// tests build more OSFiles objects on subfolders of that folder, and two objects on the same
// subfolder stand for two editors. The last test changes the process environment and puts it back
// before its final checks.
std::wstring wide(const std::string& s) {
  const std::u16string u = base::utf16::fromUTF8(s);
  return std::wstring(u.begin(), u.end());
}

// On failure the result is INVALID_FILE_ATTRIBUTES, which has all bits set, so a missing file
// looks read-only here. Check that the file exists before testing a bit.
DWORD attrs(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str());
}

class WinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps runs at the same time out of each other's folders.
    dir = (fs::temp_directory_path() / ("edit-test-" + std::to_string(std::random_device{}())))
              .string();
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Windows refuses a plain delete of a read-only file, and one test leaves such a file behind,
    // so attributes are reset across the tree before it is removed.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // With an error code, a file still held open leaves litter instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string at(const std::string& name) const { return dir + "\\" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps \n from becoming \r\n. The stream is a temporary, so it is closed, and the
    // bytes written out, by the end of this statement.
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, not as an error.
  std::string get(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : files.ReadDir(dir).entries)
      out.push_back(e.Name);
    return out;
  }

  std::string dir;
  OSFiles files;
};

TEST_F(WinFiles, WriteReplacesSafelyAndReadsBack) {
  ASSERT_TRUE(files.WriteFile(at("notes.txt"), "one\r\n"));
  EXPECT_EQ(get("notes.txt"), "one\r\n");
  // The first write had no file to replace; this one does, so both ways through WriteFile are
  // covered.
  ASSERT_TRUE(files.WriteFile(at("notes.txt"), "two\r\n"));
  EXPECT_EQ(files.ReadFile(at("notes.txt")).value_or("?"), "two\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"}) << "no temporary file is left";
  auto info = files.Stat(at("notes.txt"));
  ASSERT_TRUE(info);
  // Three letters plus \r and \n: line ends are stored as given.
  EXPECT_EQ(info->Size, 5);
  // An hour allows for a slow machine, yet a file time left counting from 1601 would be off by
  // centuries.
  EXPECT_LT(std::chrono::system_clock::now() - info->ModTime, std::chrono::hours(1));
}

TEST_F(WinFiles, AReadOnlyFileStaysReadOnly) {
  put("locked.txt", "old");
  ::SetFileAttributesW(wide(at("locked.txt")).c_str(), FILE_ATTRIBUTE_READONLY);
  // The write has to succeed although the attribute is set, and the replaced file has to carry it
  // again.
  ASSERT_TRUE(files.WriteFile(at("locked.txt"), "new"));
  EXPECT_EQ(get("locked.txt"), "new");
  EXPECT_TRUE(attrs(at("locked.txt")) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(files.Stat(at("locked.txt")).value_or(FileInfo{}).ReadOnly);
  ASSERT_TRUE(files.WriteFile(at("fresh.txt"), "x"));
  EXPECT_FALSE(attrs(at("fresh.txt")) & FILE_ATTRIBUTE_READONLY);
  // The fallback is the opposite of what is expected, so a failed Stat fails the check.
  EXPECT_FALSE(files.Stat(at("fresh.txt")).value_or(FileInfo{.ReadOnly = true}).ReadOnly);
}

TEST_F(WinFiles, WritesThatAreRefused) {
  fs::create_directories(at("sub"));
  auto st = files.WriteFile(at("sub"), "x");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, at("sub") + " is not a regular file");

  st = files.WriteFile(at("missing\\doc.txt"), "x");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().kind, base::ErrorKind::NotExist) << st.error().text;
  // The refused writes left neither the missing folder nor a temporary file behind.
  EXPECT_EQ(names(), std::vector<std::string>{"sub"});

  auto read = files.ReadFile(at("nothing.txt"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, base::ErrorKind::NotExist);
  EXPECT_EQ(describe(read.error()), "Path not found");
}

TEST_F(WinFiles, ListingsAreSortedWithFoldersMarked) {
  // Made out of order, so the listing has to sort. The folder comes last by its name alone, not
  // because folders are grouped.
  put("b.txt", "");
  put("A.txt", "");
  fs::create_directories(at("c"));
  auto listing = files.ReadDir(dir);
  ASSERT_FALSE(listing.err);
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.entries[0].Name, "A.txt");
  EXPECT_EQ(listing.entries[1].Name, "b.txt");
  EXPECT_EQ(listing.entries[2].Name, "c");
  EXPECT_TRUE(listing.entries[2].Dir);
  EXPECT_FALSE(listing.entries[0].Dir);

  auto missing = files.ReadDir(at("nowhere"));
  ASSERT_TRUE(missing.err);
  EXPECT_EQ(missing.err->kind, base::ErrorKind::NotExist);
}

TEST_F(WinFiles, AbsoluteNamesWithDrivesAndBackslashes) {
  // Slashes turn into backslashes, the doubled one collapses, "." is dropped and "z\.." cancels
  // out, which leaves C:\x\y\w.
  EXPECT_EQ(files.Abs("C:/x//y/./z/../w").value_or("?"), "C:\\x\\y\\w");
  // A drive's root keeps its backslash, since "C:" alone means the current folder on that drive.
  // Other paths lose a trailing one.
  EXPECT_EQ(files.Abs("C:\\").value_or("?"), "C:\\");
  EXPECT_EQ(files.Abs("C:\\dir\\").value_or("?"), "C:\\dir");
  const std::string cwd = fs::current_path().string();
  // The current folder ends in a backslash only when it is a drive's root, so the separator is
  // added just in the other case.
  EXPECT_EQ(files.Abs("a\\..\\b.txt").value_or("?"),
            cwd + (cwd.ends_with('\\') ? "" : "\\") + "b.txt");
}

TEST_F(WinFiles, DrivesThatAnswer) {
  const auto drives = files.Drives();
  EXPECT_NE(std::find(drives.begin(), drives.end(), "C:"), drives.end());
  EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
  // A letter and a colon, with no backslash after them.
  for (const auto& d : drives)
    EXPECT_EQ(d.size(), 2u) << d;
}

TEST_F(WinFiles, RecoveryCopies) {
  // Nothing has created this folder yet, and listing it must give an empty list, not an error.
  OSFiles store(at("recovery"));
  auto none = store.RecoveryFiles();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  ASSERT_TRUE(store.SaveRecovery("C:\\notes.txt", "changed"));
  ASSERT_TRUE(store.SaveRecovery("C:\\other.txt", "other"));
  EXPECT_EQ(store.LoadRecovery("C:\\notes.txt").value_or("?"), "changed");
  auto list = store.RecoveryFiles();
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<std::string>{"C:\\notes.txt", "C:\\other.txt"}));

  ASSERT_TRUE(store.RemoveRecovery("C:\\notes.txt"));
  EXPECT_TRUE(store.RemoveRecovery("C:\\notes.txt")) << "removing twice is fine";
  auto gone = store.LoadRecovery("C:\\notes.txt");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, base::ErrorKind::NotExist);
}

// The file systems of Windows ignore case and know a file by its short name too: the copies of a
// document are found whichever name it is opened by, also those an editor wrote before copies
// were known by the folded name, under the path as it was typed.
TEST_F(WinFiles, ACopyIsFoundByAnyNameOfItsFile) {
  fs::create_directories(at("Some Folder"));
  const std::string doc = at("Some Folder\\Notes of a long name.txt");
  put("Some Folder\\Notes of a long name.txt", "text");
  wchar_t shortName[MAX_PATH];
  // Success returns the length without the terminator, a short buffer returns the size needed, and
  // failure returns 0. Only 1 to MAX_PATH - 1 therefore means that shortName is filled.
  const DWORD n = ::GetShortPathNameW(wide(doc).c_str(), shortName, MAX_PATH);
  const std::string shortened =
      n > 0 && n < MAX_PATH
          ? base::utf16::toUTF8(std::u16string_view(reinterpret_cast<char16_t*>(shortName), n))
          : doc;

  OSFiles mine(at("recovery"));
  ASSERT_TRUE(mine.SaveRecovery(doc, "changed"));
  std::string upper = doc;
  // The cast to unsigned char matters because toupper is undefined for negative values, which
  // bytes of a non-ASCII temporary path could be.
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& name : {upper, shortened, at("some folder\\notes of a long name.txt")}) {
    EXPECT_EQ(mine.LoadRecovery(name).value_or("?"), "changed") << name;
    EXPECT_TRUE(mine.HoldsRecovery(name)) << name;
    EXPECT_TRUE(mine.SamePath(name, doc)) << name;
  }
  // Volumes can have short names turned off. The fallback to doc would then let the loop pass
  // without trying one, so that case is reported here.
  EXPECT_NE(shortened, doc) << "no short name to try";
  // A file not saved yet is known by its folder's long name.
  EXPECT_TRUE(
      mine.SamePath(at("Some Folder\\new.txt"), upper.substr(0, upper.rfind('\\')) + "\\NEW.TXT"));
  EXPECT_FALSE(mine.SamePath(doc, at("Some Folder\\other.txt")));

  // Another editor's copy, by the path as it was typed then and in an older editor's form (the
  // hash of that path, a name file that holds the path alone, the copy's bytes alone).
  const std::string typed = at("Some Folder\\NOTES of a long name.txt");
  // The first 16 bytes of the digest give 32 hex digits, high half first: a byte 0xa7 adds "a7".
  const base::Sha256Digest digest = base::sha256(typed);
  std::string stem;
  for (int i = 0; i < 16; ++i) {
    static constexpr char hex[] = "0123456789abcdef";
    stem += hex[digest[i] >> 4];
    stem += hex[digest[i] & 15];
  }
  fs::create_directories(at("old"));
  put("old\\" + stem + ".path", typed);
  put("old\\" + stem + ".ter", "the old editor's copy");
  OSFiles later(at("old"));
  // Neither name is spelled as in typed, so hashing it as it stands would give another stem; the
  // copy must be found regardless of case.
  EXPECT_EQ(later.LoadRecovery(upper).value_or("?"), "the old editor's copy");
  EXPECT_EQ(later.LoadRecovery(doc).value_or("?"), "the old editor's copy");
}

TEST_F(WinFiles, TheEditorOffersTheCopyWhicheverCaseTheFileIsOpenedIn) {
  put("notes.txt", "text\r\n");
  // Left by an editor that was killed.
  OSFiles crashed(at("recovery"));
  // Session and Process are set before the save so that the copy belongs to another editor, one no
  // longer running, and not to mine below.
  crashed.Session = "0000dead";
  crashed.Process = "999999999 1";
  ASSERT_TRUE(crashed.SaveRecovery(at("notes.txt"), "changed text\r\n"));
  OSFiles mine(at("recovery"));
  testsupport::ScriptedScreen scr;
  auto e = Editor::New(&scr, &mine, {});
  ASSERT_TRUE(e->Open(at("NOTES.TXT")));
  EXPECT_TRUE(e->doc.rec.offered);
}

TEST_F(WinFiles, TheDefaultRecoveryFolderIsInLocalAppData) {
  // An environment variable holds at most 32767 characters, so this buffer always fits the value
  // and its terminator.
  wchar_t old[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"LocalAppData", old, 32768);
  ::SetEnvironmentVariableW(L"LocalAppData", wide(dir).c_str());
  auto paths = files.recoveryPath("C:\\doc.txt");
  ::SetEnvironmentVariableW(L"LocalAppData", nullptr);
  // The same object gave a path a moment ago, so the variable is read at each call and not kept
  // from construction.
  EXPECT_FALSE(files.recoveryPath("C:\\doc.txt")) << "no folder without LocalAppData";
  // Restored ahead of the ASSERT below, which would leave the function early. When n is 0 the
  // variable stays removed.
  if (n > 0) ::SetEnvironmentVariableW(L"LocalAppData", old);
  ASSERT_TRUE(paths);
  EXPECT_TRUE(paths->copy.starts_with(dir + "\\scribbly\\recovery\\")) << paths->copy;
  EXPECT_TRUE(paths->copy.ends_with(".ter"));
  EXPECT_EQ(paths->abs, "C:\\doc.txt");
}

}  // namespace
}  // namespace editor
