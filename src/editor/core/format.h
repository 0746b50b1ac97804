// What a document's file is like: how its bytes are written (the format the file was read in and
// a save writes back) and what the file system said of it. Plain records, known to the core so
// that the document can hold them without the file layer.
#pragma once

#include <chrono>
#include <cstdint>

namespace editor {

enum class encoding : std::uint8_t {
  utf8 = 0,
  cp437 = 1,
};

// format is the way one file is written. A format made by default (UTF-8, no mark, LF, no final
// newline, not fresh) is what a document has before any file was opened or created.
struct format {
  encoding enc = encoding::utf8;
  bool bom = false;      // begins with EF BB BF; only ever set together with UTF-8
  bool crlf = false;     // lines end with CR LF instead of LF
  bool finalNL = false;  // the last line is followed by a line ending
  bool fresh = false;    // did not come from an existing file
  // Some lines end with CR LF and others with LF alone. Each line keeps its own ending: the CR of
  // a CR LF is kept as the last character of its line's text (crlf is false: nothing is added or
  // dropped), and the document shows and edits it as part of the line's end. mostCRLF: at least
  // half of the lines end with CR LF, so the lines the user adds do too.
  bool mixed = false;
  bool mostCRLF = false;

  friend bool operator==(const format&, const format&) = default;
};

struct FileInfo {
  std::int64_t Size = 0;
  std::chrono::system_clock::time_point ModTime{};
  // False for a folder, a device, a named pipe or a socket: nothing the editor may read or write
  // as a document (reading one could block or never end).
  bool Regular = true;
  // The file system marks the file read-only (Windows' read-only attribute; POSIX has no such
  // mark, only permission bits that say who may write).
  bool ReadOnly = false;

  friend bool operator==(const FileInfo&, const FileInfo&) = default;
};

}  // namespace editor
