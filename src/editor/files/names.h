// File names as the file dialog and the document commands handle them: the five path operations,
// the wildcard match of the file list, and the short forms shown in labels.
//
// The path operations follow one of two sets of rules. Slash rules: "/" is the only separator and
// a leading "/" the root. Windows rules: "\" and "/" both separate, "\" is written, and a drive
// ("C:") or share ("\\host\share") prefix stays in front. The Files object in use decides which
// apply (SlashNamer); the Windows rules are plain code, so they are tested on every platform.
#pragma once

#include <string>
#include <string_view>

namespace editor {

enum class pathRules : unsigned char {
  slash,
  windows,
};

// The rules of the platform the program runs on.
constexpr pathRules systemRules() {
#ifdef _WIN32
  return pathRules::windows;
#else
  return pathRules::slash;
#endif
}

// pathClean: doubled separators, "." elements, and ".." after a name removed, lexically; "." for
// an empty result. A ".." at the root is dropped; a leading ".." of a relative path stays.
std::string pathClean(std::string_view p, pathRules rules);
// pathDir: all but the last element, cleaned; "." when there is no separator. The drive or share
// prefix stays: the folder of a file in a drive's root is that root, and a root gives itself.
std::string pathDir(std::string_view p, pathRules rules);
// pathBase: the last element after trailing separators are removed; "." for an empty path, the
// separator alone for a root.
std::string pathBase(std::string_view p, pathRules rules);
// pathJoin: a and b (the empty ones left out) joined with the separator, then cleaned.
std::string pathJoin(std::string_view a, std::string_view b, pathRules rules);
// pathIsAbs: slash rules, a leading "/". Windows rules: a drive or share followed by a
// separator, or any name whose second character is ":" (a bare drive "C:" and "C:name" count).
bool pathIsAbs(std::string_view p, pathRules rules);

// baseName: the part after the last "/", "\" or ":", whatever the rules; the whole path without
// any of them.
std::string baseName(std::string_view path);

// shorten: a path longer than width - 4 code points becomes "..." and its last width - 7.
std::string shorten(std::string_view path, int width);

// wildMatch: "*.*" and "*" match every name, dotless ones too. Otherwise both are lower-cased and
// matched with shell wildcards: "*" any run of characters other than a separator, "?" one such
// character, "[...]" one of a set or range, "[^...]" one not in it. On POSIX "\" escapes the next
// character. A malformed pattern matches nothing.
bool wildMatch(std::string_view pattern, std::string_view name);

// lowerCase: every code point by its simple lower-case mapping; the file lists sort by it.
std::string lowerCase(std::string_view s);

}  // namespace editor
