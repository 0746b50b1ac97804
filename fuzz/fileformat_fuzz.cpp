// Any bytes open, and an unchanged document saves as the very bytes it was read from: from its
// text, and from its lines as the editor holds them, where a stray byte of UTF-8 is a code point
// of its own that must be written back as that byte. Read in either encoding whatever the bytes
// look like (as a recovery copy is), they come back the same too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "editor/core/buffer.h"
#include "editor/files/fileformat.h"
#include "editor/files/linewriter.h"

namespace {

void check(const editor::decoded& d, const std::string& bytes) {
  if (editor::encodeFile(d.text, d.fmt) != bytes) std::abort();
  const editor::LineList lines = editor::LineList::fromText(d.text);
  std::string written;
  editor::writeLines(lines, d.fmt, [&](std::string_view block) {
    written.append(block);
    return true;
  });
  if (written != bytes) std::abort();
  if (lines.joined() != d.text) std::abort();
  // The only surrogates in a document are stray bytes, and only where a file was read as UTF-8.
  lines.each(0, lines.size(), [&](std::size_t, const editor::Line& l) {
    for (const char32_t r : l.runes()) {
      if (r < 0xD800 || r > 0xDFFF) continue;
      if (!base::utf8::isStray(r) || d.fmt.enc != editor::encoding::utf8) std::abort();
    }
  });
  // Mixed endings are told only of text that keeps its CRs.
  if (d.fmt.mixed && d.fmt.crlf) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check(editor::decodeFile(bytes), bytes);
  check(editor::decodeAs(bytes, editor::encoding::utf8), bytes);
  check(editor::decodeAs(bytes, editor::encoding::cp437), bytes);
  return 0;
}
