// Text file encodings: the bytes of a file become the document's text (raw UTF-8, see
// base/utf8.h; lines separated by LF, none after the last line) together with the format the file
// was written in, and a save writes the text back in that same format, so any file opens and an
// unchanged one saves byte for byte.
//
// Which encoding a file is read in:
// - valid UTF-8 is UTF-8;
// - otherwise it is UTF-8 with stray bytes (each kept as itself, base/utf8.h) when it holds a
//   well-formed multi-byte sequence with no stray byte right before or after it: UTF-8 that
//   somebody wrote, in a file with a Latin-1 letter or some other odd byte in it;
// - otherwise it is IBM code page 437, one character per byte: text with no UTF-8 sequence at all,
//   or only ones made by chance. Those come from the code page's box drawing and block
//   characters, which stand in runs: "──┐" is C4 C4 BF, and the well-formed C4 BF ("─┐") has a
//   stray byte before it.
// A byte-order mark is no sequence that counts; it is a mark only in a file read as UTF-8.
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

// decodeFile never fails. The bytes are taken by value so that a UTF-8 file is decoded inside its
// own buffer, without a copy.
decoded decodeFile(std::string bytes);
// decodeAs reads bytes in a known encoding, whatever they look like: a recovery copy is read in
// the encoding of the document it was made of.
decoded decodeAs(std::string bytes, encoding enc);

// encodeFile gives the bytes a save writes. In UTF-8 a stray byte is written as itself; in code
// page 437 a character the code page cannot hold becomes "?", and so does a stray byte, which
// would be another character there.
std::string encodeFile(std::string_view text, const format& fmt);
// cp437Byte is the byte that a save in code page 437 writes for r: control codes (below 32, and
// 127) as themselves, the rest by the code page's table; -1 when the code page cannot hold r.
int cp437Byte(char32_t r);

// fileBytes is encodeFile for a text the caller gives up: plain UTF-8 with LF endings is the
// text itself, so a save of a large document holds one copy of it instead of two.
std::string fileBytes(std::string text, const format& fmt);

}  // namespace editor
