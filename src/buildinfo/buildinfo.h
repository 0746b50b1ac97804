// Which build is running: a one-line version string and a verbose report of the project's own
// modules that went into it. The facts are fixed when the program is built (see record.cmake);
// everything here is a pure function of them, so tests feed made-up records through From.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace buildinfo {

// The module-path prefixes of the hosts where the project keeps its own modules. The build names
// its modules under the first (EDIT_MODULE_ROOT in CMakeLists.txt); modules from anywhere else
// are not reported.
inline constexpr std::array<std::string_view, 2> OwnPrefixes = {"github.com/scribbly/",
                                                                "scribbly.dev/"};

// A point in time, UTC, to the second; nullopt is the zero time: none known.
using Instant = std::optional<std::chrono::sys_seconds>;

// What the build knew about itself when it was built.
struct BuildModule {
  std::string Path;
  std::string Version;                 // "(devel)" or empty for a working copy
  std::optional<std::string> Replace;  // the version of the module that replaced it, if one did
};

struct BuildSetting {
  std::string Key;  // "vcs.revision", "vcs.time", "vcs.modified"; others are ignored
  std::string Value;
};

struct BuildRecord {
  std::string Main;  // the main module's path
  std::vector<BuildModule> Deps;
  std::vector<BuildSetting> Settings;
};

// One entry of the module stamp: the commit a working-copy module was built from.
struct local {
  std::string Commit;  // at most 7 characters
  std::chrono::sys_seconds Time{};
  bool Modified = false;

  friend bool operator==(const local&, const local&) = default;
};

struct Module {
  std::string Path;
  std::string Name;     // the last element of Path
  std::string Version;  // without a leading "v"; "untagged" or "base+" between releases
  std::string Commit;   // at most 7 characters
  Instant Time;
  bool Modified = false;
  bool Local = false;  // built from a working copy rather than a released version

  // Commit, with "+" when the working copy had uncommitted changes; empty without a commit.
  std::string commit() const;
};

struct Info {
  std::string Path;
  std::string Name;
  std::string Version;
  std::string Commit;
  Instant Time;
  bool Modified = false;
  Instant Built;
  std::vector<Module> Deps;  // the project's own modules, in the order of the build record

  // "scribbly version: 0.1.0 (abc1234+) built: 2030-01-02 03:04", without a line end.
  std::string Line() const;
  // "Application:" and its row, then "Dependencies:" and theirs; every line ends in "\n".
  std::string Verbose() const;
};

// Read describes the running program from the facts the build placed in it.
Info Read(std::string_view name, std::string_view version);

// From is the whole work of Read, over any record, build time and module stamp. Nothing fails:
// what is missing or malformed leaves its fields empty or zero.
Info From(const std::optional<BuildRecord>& record, std::string_view name, std::string_view version,
          std::string_view built, std::string_view stamp);

// parseStamp reads "path=commit@time[+];..." into a map from module path to its entry, passing
// over malformed entries; a later entry for a path replaces an earlier one.
std::map<std::string, local, std::less<>> parseStamp(std::string_view stamp);

// pseudo reads a module version, turning the pseudo-versions of builds between releases
// (base-yyyymmddhhmmss-revision) into a shown version, a short commit and a time.
struct Pseudo {
  std::string Version;
  std::string Commit;
  Instant Time;

  friend bool operator==(const Pseudo&, const Pseudo&) = default;
};
Pseudo pseudo(std::string_view v);

// previous gives the release before v by lowering its last number: 0.6.1 gives 0.6.0, 1.10 gives
// 1.9; a version without a "." or whose last number is 0 or not a number comes back unchanged.
std::string previous(std::string_view v);

// row is one line of the verbose report without its line end; width is the longest name.
std::string row(std::size_t width, const Module& m);

bool ours(std::string_view path);
std::string shortCommit(std::string_view commit);  // the first 7 characters
std::string orUnknown(std::string_view s);

// Times: RFC 3339 in (fractions dropped, offsets applied), "YYYY-MM-DD HH:MM" UTC out.
Instant parseRFC3339(std::string_view s);
Instant parseCompactTime(std::string_view s);  // yyyymmddhhmmss, UTC
std::string showDate(std::chrono::sys_seconds t);

}  // namespace buildinfo
