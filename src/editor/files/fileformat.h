// Text file encodings: the bytes of a file become the document's text (UTF-8, lines separated by
// LF, none after the last line) together with the format the file was written in, and a save
// writes the text back in that same format. A file that is not valid UTF-8 is read as IBM code
// page 437, one character per byte, so any file opens and an unchanged one saves byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/core/format.h"

namespace editor {

// cp437 gives the code point of each byte of code page 437. Entries 1 to 31 and 127 are the PC's
// glyphs for the control codes: the window drawing shows control characters by them, while
// reading and writing keep control codes as themselves.
extern const std::array<char32_t, 256> cp437;

struct decoded {
  std::string text;
  format fmt;
};

// decodeFile never fails: bytes that are not valid UTF-8 are read as code page 437. The bytes are
// taken by value so that a valid UTF-8 file is decoded inside its own buffer, without a copy.
decoded decodeFile(std::string bytes);

// encodeFile gives the bytes a save writes. In code page 437 a character the code page cannot
// hold becomes "?".
std::string encodeFile(std::string_view text, const format& fmt);
// cp437Byte is the byte that a save in code page 437 writes for r: control codes (below 32, and
// 127) as themselves, the rest by the code page's table; -1 when the code page cannot hold r.
int cp437Byte(char32_t r);

// fileBytes is encodeFile for a text the caller gives up: plain UTF-8 with LF endings is the
// text itself, so a save of a large document holds one copy of it instead of two.
std::string fileBytes(std::string text, const format& fmt);

}  // namespace editor
