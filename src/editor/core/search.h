// The search behind Find, Find Next, Find Previous and Replace All: a text looked for within single
// lines of a document, from where a view's cursor stands, under the find options.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
  bool used = false;  // from now on Find Next and Find Previous reuse `what`
};

// Where a search found its text: a line and a code point index in it.
struct matchPos {
  int line = 0;
  int index = 0;
  bool found = false;
};

// matchAt: whether text matches the line at a code point index, under f's options.
bool matchAt(const findState& f, const Line& line, int index, std::u32string_view text);
// wordAt is the text to offer as a search text: the selection within a line, else the word at or
// before the cursor.
std::string wordAt(const Document& d, const View& v);
// search finds f.what from the cursor on, round past the end; skipHere passes over a match at
// the cursor. A match already selected is always passed over.
matchPos search(const Document& d, const View& v, const findState& f, bool skipHere);
// searchPrev finds f.what before the cursor (or the selection), round past the start.
matchPos searchPrev(const Document& d, const View& v, const findState& f);
// selectMatch selects the match of f.what at (line, index), the cursor after it.
void selectMatch(View& v, const Document& d, const findState& f, int line, int index);
// replaceAll replaces every match of f.what by f.to, line by line; step(row) is asked before each
// line and stops the walk when it says false. The answer is the count replaced.
long replaceAll(Document& d, const findState& f, const std::function<bool(std::size_t)>& step);

// Appends the code points from..to-1 of l to out, whichever form the line is stored in.
void appendRunes(std::u32string& out, const Line& l, std::size_t from, std::size_t to);

}  // namespace editor
