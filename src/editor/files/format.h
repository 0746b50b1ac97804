// How one file is written back: encoding, byte-order mark, line endings and final newline.
#pragma once

#include <cstdint>

namespace editor {

enum encoding : std::uint8_t {
  encUTF8 = 0,
  encCP437 = 1,
};

// The zero value (UTF-8, no mark, LF, no final newline, not fresh) is what a document has before
// any file was opened or created.
struct format {
  encoding enc = encUTF8;
  bool bom = false;      // the file starts with EF BB BF; only with UTF-8
  bool crlf = false;     // lines end with CR LF
  bool finalNL = false;  // the last line is followed by a line ending
  bool fresh = false;    // the document did not come from an existing file

  friend bool operator==(const format&, const format&) = default;
};

}  // namespace editor
