/*
 * Checks the version report: how From combines a build record, a version, a build time and a stamp
 * into an Info, and what Line and Verbose print of it. The parsing of versions, stamps and times
 * has tests of its own, mostly tables in which malformed input must come back unchanged, empty or
 * left out. The last test reads the record of the test program's own build, so it depends on how
 * that build names its modules.
 */
#include "buildinfo/buildinfo.h"

#include <gtest/gtest.h>

namespace buildinfo {

// An unset time prints as "zero". Seconds are not shown, so two values that differ only there look
// alike in a failure message.
std::string shown(const Instant& t) {
  return t ? showDate(*t) : "zero";
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the type; inside the unnamed namespace below it would not be found.
void PrintTo(const Pseudo& p, std::ostream* os) {
  *os << "{" << p.Version << ", " << p.Commit << ", " << shown(p.Time) << "}";
}

// Used for the values of the map that the stamp test compares.
void PrintTo(const local& l, std::ostream* os) {
  *os << "{" << l.Commit << ", " << showDate(l.Time) << (l.Modified ? ", modified}" : "}");
}

namespace {

using namespace std::chrono;

// The parts are added as durations and not checked: an hour of 24 would give midnight of the next
// day.
sys_seconds utc(year_month_day ymd, int h, int m, int s = 0) {
  return sys_days{ymd} + hours{h} + minutes{m} + seconds{s};
}

// The prefix of the modules made up here. The last test also compares it with the path in the real
// record, so it has to match what the build writes.
constexpr std::string_view Root = "github.com/scribbly/edit";

// Without arguments this is a record that exists but knows no modules and no commit, which is not
// the same as having no record.
BuildRecord record(std::vector<BuildModule> deps = {}, std::vector<BuildSetting> settings = {}) {
  return {std::string(Root), std::move(deps), std::move(settings)};
}

// The line shows the commit cut to seven characters, a "+" for a modified tree and the build time
// in UTC to the minute. A part that is missing or cannot be read is dropped, and the rest still
// prints.
TEST(From, Line) {
  const std::vector<BuildSetting> modified = {{"vcs.revision", "abc1234def5678"},
                                              {"vcs.time", "2030-01-01T10:00:00Z"},
                                              {"vcs.modified", "true"}};
  struct Case {
    std::string what;
    // With nullopt the stamp's commit is not shown either, even when the stamp names Root.
    std::optional<BuildRecord> rec;
    std::string version, built, stamp;
    std::string want;
  };
  // In the case with an offset, 01:30 at -02:00 is 03:30 in UTC, and the fraction of a second
  // disappears.
  const Case cases[] = {
      {"modified tree", record({}, modified), "0.1.0", "2030-01-02T03:04:05Z", "",
       "scribbly version: 0.1.0 (abc1234+) built: 2030-01-02 03:04"},
      {"empty version, no commit, no build time", record(), "", "", "",
       "scribbly version: unknown"},
      {"malformed build time", record(), "1.0", "2030-01-02 03:04", "", "scribbly version: 1.0"},
      {"no record at all", std::nullopt, "0.1.0", "2030-01-02T03:04:05Z",
       std::string(Root) + "=fedcba9876@2030-01-01T00:00:00Z",
       "scribbly version: 0.1.0 built: 2030-01-02 03:04"},
      {"build time with an offset is shown in UTC", std::nullopt, "0.1.0",
       "2030-01-02T01:30:00.123456789-02:00", "",
       "scribbly version: 0.1.0 built: 2030-01-02 03:30"},
      {"only \"true\" marks it modified",
       record({}, {{"vcs.revision", "abc1234def"}, {"vcs.modified", "yes"}}), "0.1.0", "", "",
       "scribbly version: 0.1.0 (abc1234)"},
      {"the stamp stands in for a missing revision", record(), "0.1.0", "",
       std::string(Root) + "=fedcba9876@2030-01-01T00:00:00Z+",
       "scribbly version: 0.1.0 (fedcba9+)"},
      {"but never over the revision", record({}, {{"vcs.revision", "abc1234def"}}), "0.1.0", "",
       std::string(Root) + "=fedcba9876@2030-01-01T00:00:00Z+",
       "scribbly version: 0.1.0 (abc1234)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(From(c.rec, "scribbly", c.version, c.built, c.stamp).Line(), c.want) << c.what;
  }
}

// Each case is one module of the build record; want is its row of the report, or empty when the
// report must leave the module out.
TEST(From, DependencyRows) {
  const std::string lib = std::string(Root) + "/lib";
  struct Case {
    std::string what;
    // The third field of a module is its replacement: {} for none, an empty string for a working
    // copy, otherwise the version that took its place. The stamp fills in commit and date only for
    // rows that end up as working copies.
    BuildModule dep;
    std::string stamp;
    std::string want;
  };
  const Case cases[] = {
      {"release", {lib, "v1.2.3", {}}, "", "  lib:      1.2.3"},
      {"no release before it",
       {lib, "v0.0.0-20300101123456-abcdef123456", {}},
       "",
       "  lib:      untagged (abcdef1) 2030-01-01 12:34"},
      {"after a release",
       {lib, "v0.6.1-0.20300101123456-abcdef123456", {}},
       "",
       "  lib:      0.6.0+ (abcdef1) 2030-01-01 12:34"},
      {"after a pre-release",
       {lib, "v1.2.3-rc.0.20300101123456-abcdef123456", {}},
       "",
       "  lib:      1.2.3-rc+ (abcdef1) 2030-01-01 12:34"},
      {"13th month",
       {lib, "v0.0.0-20301301123456-abcdef123456", {}},
       "",
       "  lib:      0.0.0-20301301123456-abcdef123456"},
      {"working copy",
       {lib, "(devel)", {}},
       lib + "=def5678abc@2030-01-01T09:30:00Z",
       "  lib:      (workspace) (def5678) 2030-01-01 09:30"},
      {"working copy with changes",
       {lib, "(devel)", {}},
       lib + "=def5678abc@2030-01-01T09:30:00Z+",
       "  lib:      (workspace) (def5678+) 2030-01-01 09:30"},
      {"working copy missing from the stamp", {lib, "", {}}, "", "  lib:      (workspace)"},
      {"replaced by a release",
       {lib, "(devel)", "v2.0.0"},
       lib + "=def5678abc@2030-01-01T09:30:00Z",
       "  lib:      2.0.0"},
      {"replaced by a working copy",
       {lib, "v1.0.0", ""},
       lib + "=def5678abc@2030-01-01T09:30:00Z",
       "  lib:      (workspace) (def5678) 2030-01-01 09:30"},
      {"other people's module", {"github.com/someone/lib", "v1.0.0", {}}, "", ""},
      {"the other own host", {"scribbly.dev/x/lib", "v1.0.0", {}}, "", "  lib:      1.0.0"},
  };
  for (const auto& c : cases) {
    const Info info = From(record({c.dep}), "scribbly", "0.1.0", "", c.stamp);
    // A module left out must take the heading with it, so the expected text then ends after the
    // application's row.
    const std::string want = c.want.empty() ? "" : "Dependencies:\n" + c.want + "\n";
    EXPECT_EQ(info.Verbose(), "Application:\n  scribbly: 0.1.0\n" + want) << c.what;
  }
}

// Here the commit's time is shown too, unlike in Line: 11:00 at +01:00 becomes 10:00. The
// application's own "modified" setting and the "+" of the stamp's entry are independent, so only
// lib is marked.
TEST(From, VerboseReport) {
  const Info info = From(record({{std::string(Root) + "/lib", "(devel)", {}}},
                                {{"vcs.revision", "abc1234def5678"},
                                 {"vcs.time", "2030-01-01T11:00:00+01:00"},
                                 {"vcs.modified", "false"}}),
                         "scribbly", "0.1.0", "2030-01-02T03:04:00Z",
                         std::string(Root) + "/lib=def5678999@2030-01-01T09:30:00Z+");
  EXPECT_EQ(info.Verbose(),
            "Application:\n"
            "  scribbly: 0.1.0 (abc1234) 2030-01-01 10:00, built 2030-01-02 03:04\n"
            "Dependencies:\n"
            "  lib:      (workspace) (def5678+) 2030-01-01 09:30\n");
}

// The Info is filled by hand, without From. "buildinfo:" and a space take 11 columns, so "ed:" is
// followed by 8 spaces to start its version in the same column.
TEST(From, NameWiderThanTheApplicationSetsTheField) {
  Info info;
  info.Name = "ed";
  info.Version = "1";
  Module dep;
  dep.Name = "buildinfo";
  dep.Local = true;
  info.Deps = {dep};
  EXPECT_EQ(info.Verbose(),
            "Application:\n"
            "  ed:        1\n"
            "Dependencies:\n"
            "  buildinfo: (workspace)\n");
}

TEST(Pseudo, Versions) {
  // The same instant as the digits 20300102030405 in the versions below.
  const sys_seconds t = utc(2030y / 1 / 2, 3, 4, 5);
  struct Case {
    std::string in;
    Pseudo want;
  };
  // After a release, the version names the next one, so its last number is lowered: v0.6.1-0.
  // gives 0.6.0+ and v1.10-0. gives 1.9+. v2.0-0. has nothing to lower to, and a commit of 11
  // digits or a 13th month does not fit the form; these come back whole, without commit or time.
  const Case cases[] = {
      {"v1.2.3", {"1.2.3", "", {}}},
      {"1.2.3", {"1.2.3", "", {}}},
      {"v2.0.0+incompatible", {"2.0.0", "", {}}},
      {"", {"", "", {}}},
      {"v0.0.0-20300102030405-abcdef123456", {"untagged", "abcdef1", t}},
      {"v0.6.1-0.20300102030405-abcdef123456", {"0.6.0+", "abcdef1", t}},
      {"v1.10-0.20300102030405-abcdef123456", {"1.9+", "abcdef1", t}},
      {"v3.0.1-0.20300102030405-abcdef123456+incompatible", {"3.0.0+", "abcdef1", t}},
      {"v1.2.3-rc.0.20300102030405-abcdef123456", {"1.2.3-rc+", "abcdef1", t}},
      {"v1.2.3-beta-2.0.20300102030405-abcdef123456", {"1.2.3-beta-2+", "abcdef1", t}},
      {"v1.2.3-rc.1.0.20300102030405-abcdef123456", {"1.2.3-rc.1+", "abcdef1", t}},
      // Not of a known form: the version comes back without its "v", and nothing else.
      {"v1.2.3-rc", {"1.2.3-rc", "", {}}},
      {"v0.0.0-20300102030405-abcdef12345", {"0.0.0-20300102030405-abcdef12345", "", {}}},
      {"v2.0-0.20300102030405-abcdef123456", {"2.0-0.20300102030405-abcdef123456", "", {}}},
      {"v0.0.0-20301302030405-abcdef123456", {"0.0.0-20301302030405-abcdef123456", "", {}}},
      {"v0.0.0-2030010203040x-abcdef123456", {"0.0.0-2030010203040x-abcdef123456", "", {}}},
      {"v1.0.0-x.0.2030-abcdef123456", {"1.0.0-x.0.2030-abcdef123456", "", {}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pseudo(c.in), c.want) << c.in;
}

// Only a plain number above zero after the last dot is lowered; otherwise the text comes back as
// it was, which is how a caller can tell that there is no previous version. The number is read as
// decimal and loses leading zeros, so 010 becomes 9.
TEST(Pseudo, Previous) {
  const std::pair<std::string, std::string> cases[] = {
      {"0.6.1", "0.6.0"}, {"1.10", "1.9"},      {"2.0", "2.0"},
      {"7", "7"},         {"1.x", "1.x"},       {"1.", "1."},
      {"1.-3", "1.-3"},   {"1.2.010", "1.2.9"}, {"1.2.3-rc", "1.2.3-rc"},
  };
  for (const auto& [in, want] : cases)
    EXPECT_EQ(previous(in), want) << in;
}

// An entry is name=commit@time, with a final "+" for changes, and ";" between entries. A bad entry
// is skipped without harming its neighbours, and of two entries for one name the later wins, so
// "a" ends with fedcba.
TEST(ParseStamp, Entries) {
  const auto got = parseStamp(
      "a=0123456789@2030-01-02T03:04:05Z;"
      "b=abc@2030-01-02T05:04:05+02:00+;"
      "no-equals@2030-01-02T03:04:05Z;"
      "c=no-at;"
      "d=@2030-01-02T03:04:05Z;"
      "e=abc@yesterday;"
      "f=abc@2030-01-02T03:04:05Z++;"
      ";"
      "a=fedcba@2030-01-03T00:00:00Z");
  // In "b" the first "+" belongs to the offset and only the last one marks changes: 05:04:05 at
  // +02:00 is 03:04:05 in UTC.
  const std::map<std::string, local, std::less<>> want = {
      {"a", {"fedcba", utc(2030y / 1 / 3, 0, 0), false}},
      {"b", {"abc", utc(2030y / 1 / 2, 3, 4, 5), true}},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(parseStamp("x=0123456789abcdef@2030-01-02T03:04:05Z").at("x").Commit, "0123456");
  EXPECT_TRUE(parseStamp("").empty());
}

TEST(Times, RFC3339) {
  struct Case {
    std::string in;
    Instant want;
  };
  // Fractions are cut, not rounded, so .999999999 stays in second 5. An offset may move the date:
  // 22:04:05 at -05:00 on the first is 03:04:05 on the second. Second 60 is refused, as are a
  // missing zone and anything after it.
  const Case cases[] = {
      {"2030-01-02T03:04:05Z", utc(2030y / 1 / 2, 3, 4, 5)},
      {"2030-01-02t03:04:05z", utc(2030y / 1 / 2, 3, 4, 5)},
      {"2030-01-02T03:04:05.999999999Z", utc(2030y / 1 / 2, 3, 4, 5)},
      {"2030-01-02T05:34:05+02:30", utc(2030y / 1 / 2, 3, 4, 5)},
      {"2030-01-01T22:04:05-05:00", utc(2030y / 1 / 2, 3, 4, 5)},
      {"2024-02-29T00:00:00Z", utc(2024y / 2 / 29, 0, 0)},
      {"", {}},
      {"2030-01-02", {}},
      {"2030-01-02T03:04:05", {}},
      {"2030-01-02 03:04:05Z", {}},
      {"2030-01-02T03:04Z", {}},
      {"2030-01-02T03:04:05.Z", {}},
      {"2030-01-02T03:04:05+0200", {}},
      {"2030-01-02T03:04:05Zjunk", {}},
      {"2023-02-29T00:00:00Z", {}},
      {"2030-13-01T00:00:00Z", {}},
      {"2030-01-02T24:00:00Z", {}},
      {"2030-01-02T23:60:00Z", {}},
      {"2030-01-02T23:00:60Z", {}},
      {"2030-01-02T23:00:00+24:00", {}},
      {"+030-01-02T03:04:05Z", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseRFC3339(c.in), c.want) << c.in;
}

TEST(Times, ShownToTheMinuteWithPadding) {
  // The 59 seconds are dropped and do not round the minute up.
  EXPECT_EQ(showDate(utc(2030y / 1 / 2, 3, 4, 59)), "2030-01-02 03:04");
  EXPECT_EQ(showDate(utc(987y / 12 / 31, 23, 59)), "0987-12-31 23:59");
}

// The program's own record must name its modules under a prefix that the report accepts, or
// "--verbose-version" would list no modules at all.
TEST(Read, OwnBuildListsTheWorkspaceModules) {
  const Info info = Read("scribbly", "2.3.4.5678");
  EXPECT_EQ(info.Path, Root);
  EXPECT_TRUE(info.Built.has_value());
  std::vector<std::string> names;
  for (const auto& m : info.Deps) {
    names.push_back(m.Name);
    EXPECT_TRUE(m.Local) << m.Name;
  }
  // The order counts as well as the names, so a module added to or moved in the build's list has
  // to change here too.
  EXPECT_EQ(names, (std::vector<std::string>{"base", "screen", "term", "editor", "buildinfo"}));
  // Only the start is compared, because the commit and the build time differ from build to build.
  EXPECT_TRUE(info.Line().starts_with("scribbly version: 2.3.4.5678")) << info.Line();
}

}  // namespace
}  // namespace buildinfo
