// The search behind Find, Find Next, Find Previous and Replace All: a text, or a regular
// expression, looked for within single lines of a document, from where a view's cursor stands,
// under the find options.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "editor/core/buffer.h"
#include "editor/core/document.h"
#include "editor/core/view.h"

namespace editor {

struct findState {
  // Raw UTF-8 (base/utf8.h): text taken from a document keeps its stray bytes, so that Find looks
  // for them.
  std::string what;
  std::string to;
  bool matchCase = false;
  bool wholeWord = false;
  bool used = false;   // from now on Find Next and Find Previous reuse `what`
  bool regex = false;  // `what` is a regular expression, and `to` may name its groups
  // The search and replacement texts of the session, oldest first, at most pastMax of each;
  // they are never written anywhere.
  std::vector<std::string> pastWhat{};
  std::vector<std::string> pastTo{};
};

inline constexpr std::size_t pastMax = 20;
// remember makes text the newest entry of past (an entry equal to it moves there); an empty
// text is not kept.
void remember(std::vector<std::string>& past, const std::string& text);

// Where a search found its text: a line and a code point index in it, and how many code points
// it took (a regular expression's match varies). groups are the places of a pattern's groups
// in the line, as regexMatch has them, for the replacement.
struct matchPos {
  int line = 0;
  int index = 0;
  bool found = false;
  int length = 0;
  std::array<std::pair<long, long>, 10> groups{};
};

// What a search is told as it goes, line by line through a regular expression's search; false
// stops it (Esc). A plain search is fast enough to run through without asking.
using searchStep = std::function<bool(std::size_t)>;

// matchAt: whether text matches the line at a code point index, under f's options.
bool matchAt(const findState& f, const Line& line, int index, std::u32string_view text);
// wordAt is the text to offer as a search text: the selection within a line, else the word at or
// before the cursor.
std::string wordAt(const Document& d, const View& v);
// checkFind: the error of f's pattern, or of a replacement that names a group the pattern does
// not have; for a plain text, none. at is set to the code point of the pattern where its error
// was found, when it was.
base::Status checkFind(const findState& f, std::size_t* at = nullptr);
// search finds f.what from the cursor on, round past the end; skipHere passes over a match at
// the cursor. A match already selected is always passed over: a text's from its next character
// on (so that matches may overlap), a pattern's whole (as Replace All walks them). An error is a
// pattern's (checkFind) or one that needs more backtracking than is allowed on some line.
base::Result<matchPos> search(const Document& d, const View& v, const findState& f, bool skipHere,
                              const searchStep& step = {});
// searchPrev finds f.what before the cursor (or the selection), round past the start.
base::Result<matchPos> searchPrev(const Document& d, const View& v, const findState& f,
                                  const searchStep& step = {});
// selectMatch selects the match, the cursor after it.
void selectMatch(View& v, const Document& d, const matchPos& m);
// replacementFor is the text that replaces match m of line l: f.to, with a pattern's groups put
// in for \0 to \9.
std::u32string replacementFor(const findState& f, const Line& l, const matchPos& m);
// replaceAll replaces every match of f.what by f.to, line by line; step(row) is asked before each
// line and stops the walk when it says false, keeping what was replaced. The answer is the count
// replaced; on an error nothing is replaced.
base::Result<long> replaceAll(Document& d, const findState& f,
                              const std::function<bool(std::size_t)>& step);

// Appends the code points from..to-1 of l to out, whichever form the line is stored in.
void appendRunes(std::u32string& out, const Line& l, std::size_t from, std::size_t to);

}  // namespace editor
