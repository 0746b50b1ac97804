// The paths of file-system calls: the long form past MAX_PATH, and only there.
#include <gtest/gtest.h>

#include <string>

#include "base/win.h"

namespace base::win {
namespace {

TEST(FilePath, TheLongFormOnlyWhereAPathIsTooLongWithoutIt) {
  const std::string a(100, 'a'), b(100, 'b'), c(100, 'c');
  const std::wstring wa(100, L'a'), wb(100, L'b'), wc(100, L'c');
  const struct {
    std::string path;
    std::wstring want;
  } cases[] = {
      {"C:\\notes.txt", L"C:\\notes.txt"},
      {"C:/dir/../notes.txt", L"C:/dir/../notes.txt"},  // short: the call itself cleans it up
      {"\\\\server\\share\\notes.txt", L"\\\\server\\share\\notes.txt"},
      {"C:\\" + a + "\\" + b + "\\" + c, L"\\\\?\\C:\\" + wa + L"\\" + wb + L"\\" + wc},
      // The long form is taken as it is: "/", "." and ".." are made right before.
      {"C:/" + a + "/./x/../" + b + "/" + c, L"\\\\?\\C:\\" + wa + L"\\" + wb + L"\\" + wc},
      {"\\\\server\\share\\" + a + "\\" + b + "\\" + c,
       L"\\\\?\\UNC\\server\\share\\" + wa + L"\\" + wb + L"\\" + wc},
      {"\\\\?\\C:\\" + a + "\\" + b + "\\" + c, L"\\\\?\\C:\\" + wa + L"\\" + wb + L"\\" + wc},
  };
  for (const auto& t : cases)
    EXPECT_EQ(filePath(t.path), t.want) << t.path;
  EXPECT_EQ(filePath("C:\\" + std::string(240, 'x') + "\\d\\f.txt").substr(0, 4), L"\\\\?\\")
      << "a folder that CreateDirectoryW could not make without it";
}

}  // namespace
}  // namespace base::win
