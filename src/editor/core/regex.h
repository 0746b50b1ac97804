// Regular expressions for Find and Replace: PCRE2 in its UTF mode, with JIT where the machine
// allows it, matching the code points of one line at a time.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "editor/core/buffer.h"

namespace editor {

// Where a pattern matched in a line, as code point indexes; groups[k] is what \k stands for,
// (-1, -1) for a group that took no part in the match.
struct regexMatch {
  std::size_t start = 0, end = 0;
  std::array<std::pair<long, long>, 10> groups{};
};

// Whether this build has regular expressions at all.
bool regexAvailable();

// A compiled pattern. Copies share the compiled code.
class regex {
 public:
  // compile: the pattern under the find options. Upper and lower case match alike unless
  // matchCase; wholeWord: a match has no letter, digit or underscore right before or after it,
  // as for a plain search text. An invalid pattern gives its error with the place in the
  // pattern where it was found (1-based, in code points), and sets *at to that code point.
  static base::Result<regex> compile(std::u32string_view pattern, bool matchCase, bool wholeWord,
                                     std::size_t* at = nullptr);

  // The pattern's capture groups.
  int groups() const;

  struct code;

 private:
  friend class regexLine;
  std::shared_ptr<const code> code_;
};

// regexLine matches a pattern in one line, keeping the line's code points between calls so that
// walking the matches of a line reads it once. A long line is read in windows of at most a few
// hundred kilobytes that grow only while a match runs past their end. The line must outlive
// its use here.
class regexLine {
 public:
  regexLine(const regex& re, const Line& line);
  regexLine(const regexLine&) = delete;
  regexLine& operator=(const regexLine&) = delete;
  // reset moves on to another line, keeping the buffer: a walk over a document's lines
  // allocates once.
  void reset(const Line& line);

  // next: the first match that starts at or after `from`; with notEmptyAt, one that is empty
  // at `from` itself does not count (the rule that walks on after an empty match); with
  // anchored, only a match that starts at `from`. A match that begins or ends inside a
  // character of several code points is passed over, as a plain search passes it.
  // An error when the pattern needs more backtracking than the match limit allows.
  base::Result<std::optional<regexMatch>> next(std::size_t from, bool notEmptyAt = false,
                                               bool anchored = false);

  // every: the matches of the whole line, one after the other as Replace All takes them: each
  // search goes on where the last match ended, and after an empty match a match may not be
  // empty there again.
  base::Result<std::vector<regexMatch>> every();

 private:
  // The line's code points from `from` on, at least up to `to`, reusing what is held; `end` is
  // set to where those given end.
  const char32_t* window(std::size_t from, std::size_t to, std::size_t& end);

  const regex::code& re_;
  const Line* line_ = nullptr;
  std::u32string held_;
  std::size_t heldFrom_ = 0, heldTo_ = 0;
  bool holding_ = false;
  const char32_t* direct_ = nullptr;  // the line's own storage when it is already code points
};

// The error of a replacement text that names a group the pattern does not have.
base::Status checkReplacement(std::u32string_view to, int groups);
// expand gives the replacement for one match: \0 to \9 become the groups' text, \\ a backslash;
// any other backslash stays as written.
std::u32string expand(std::u32string_view to, const Line& line, const regexMatch& m);

}  // namespace editor
