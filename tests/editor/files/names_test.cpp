/*
 * Holds path cleaning, splitting and joining, display names and wildcard matching to tables of
 * inputs and expected results. The path functions take their rules as an argument, so the slash
 * and Windows tables both run on whichever platform builds the test. Strings go in and strings or
 * flags come out; no file is created or looked up. The failure messages print the input, which
 * tells which row of a table broke.
 */
#include "editor/files/names.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

constexpr auto S = pathRules::slash;
constexpr auto W = pathRules::windows;

TEST(Paths, Clean) {
  struct Case {
    pathRules rules;
    std::string in, want;
  };
  // A ".." cannot climb above a root, so "/../a" gives "/a", but a relative path keeps the ones it
  // cannot cancel: "../../a/.." loses only "a/..". On Windows a bare "C:" means the current folder
  // of that drive, hence "C:." and not the root "C:\".
  const Case cases[] = {
      {S, "", "."},
      {S, "/", "/"},
      {S, "a//b/./c/", "a/b/c"},
      {S, "/a/b/../c", "/a/c"},
      {S, "/../a", "/a"},
      {S, "../../a/..", "../.."},
      {S, "a/..", "."},
      {W, "C:\\a\\..\\b/c", "C:\\b\\c"},
      {W, "C:", "C:."},
      {W, "C:\\..", "C:\\"},
      {W, "\\\\host\\share", "\\\\host\\share"},
      {W, "\\\\host\\share\\x\\..\\y", "\\\\host\\share\\y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pathClean(c.in, c.rules), c.want) << c.in;
}

TEST(Paths, DirBaseJoinAbs) {
  struct Case {
    pathRules rules;
    std::string p, dir, base;
    bool abs;
  };
  // With Windows rules a drive or share makes a name absolute, even "C:name"; "\x" lacks one and
  // is relative.
  const Case cases[] = {
      {S, "/home/u/a.txt", "/home/u", "a.txt", true},
      {S, "a.txt", ".", "a.txt", false},
      {S, "/a.txt", "/", "a.txt", true},
      {S, "/", "/", "/", true},
      {S, "/home/u/", "/home/u", "u", true},
      {S, "", ".", ".", false},
      {W, "C:\\a.txt", "C:\\", "a.txt", true},
      {W, "C:\\", "C:\\", "\\", true},
      {W, "C:\\x\\y.txt", "C:\\x", "y.txt", true},
      {W, "C:name", "C:.", "name", true},
      {W, "C:", "C:.", "\\", true},
      {W, "\\\\host\\share\\f", "\\\\host\\share\\", "f", true},
      {W, "x\\y", "x", "y", false},
      {W, "\\x", "\\", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathDir(c.p, c.rules), c.dir) << c.p;
    EXPECT_EQ(pathBase(c.p, c.rules), c.base) << c.p;
    EXPECT_EQ(pathIsAbs(c.p, c.rules), c.abs) << c.p;
  }
  EXPECT_EQ(pathJoin("/home/u", "../v/./w", S), "/home/v/w");
  EXPECT_EQ(pathJoin("/", "x", S), "/x");
  EXPECT_EQ(pathJoin("", "x", S), "x");
  // Two empty parts stay empty, although cleaning "" alone gives ".".
  EXPECT_EQ(pathJoin("", "", S), "");
  EXPECT_EQ(pathJoin("C:\\docs", "sub/a.txt", W), "C:\\docs\\sub\\a.txt");
}

TEST(Names, BaseNameAndShorten) {
  EXPECT_EQ(baseName("/home/u/notes.txt"), "notes.txt");
  EXPECT_EQ(baseName("C:\\docs\\a.txt"), "a.txt");
  EXPECT_EQ(baseName("C:a.txt"), "a.txt");
  EXPECT_EQ(baseName("plain"), "plain");
  EXPECT_EQ(baseName(""), "");

  const std::string sixty(60, 'x');
  EXPECT_EQ(shorten(sixty, 64), sixty);
  std::string seventy = "/" + std::string(12, 'a') + std::string(57, 'b');
  ASSERT_EQ(seventy.size(), 70u);
  // Both shortened results have 60 characters, three dots and the last 57, so a limit of 64 passes
  // 60 unchanged but already cuts 61.
  EXPECT_EQ(shorten(seventy, 64), "..." + std::string(57, 'b'));
  // Counted in code points, not bytes.
  std::string wide;
  for (int i = 0; i < 61; ++i)
    wide += "é";
  std::string tail;
  for (int i = 0; i < 57; ++i)
    tail += "é";
  EXPECT_EQ(shorten(wide, 64), "..." + tail);
}

TEST(Names, WildMatch) {
  struct Case {
    std::string pattern, name;
    bool want;
  };
  // "*.*" also takes names without a dot, and case is ignored beyond ASCII and inside ranges:
  // "[a-c]*" accepts "Beta".
  const Case cases[] = {
      {"*.*", "README", true},
      {"*", "README", true},
      {"*.TXT", "a.txt", true},
      {"*.TXT", "B.Txt", true},
      {"*.TXT", "c.text", false},
      {"*.txt", "ÉTÉ.TXT", true},
      {"?.c", "a.c", true},
      {"?.c", "ab.c", false},
      {"[a-c]*", "Beta", true},
      {"[a-c]*", "delta", false},
      {"[^a-c]*", "delta", true},
      {"[^a-c]*", "alpha", false},
      {"a*b*c*d*e*f*g*h*i*z", std::string(200, 'a'), false},
#ifndef _WIN32
      // A backslash escapes only where it is no path separator.
      {"\\*x", "*x", true},
      {"x\\", "x\\", false},
#endif
      // Malformed patterns match nothing.
      {"[a-", "a", false},
      {"[]", "a", false},
      {"a[", "a[", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildMatch(c.pattern, c.name), c.want) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace editor
