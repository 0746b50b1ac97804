// Any bytes open, and an unchanged document saves as the very bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/files/fileformat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const editor::decoded d = editor::decodeFile(bytes);
  if (editor::encodeFile(d.text, d.fmt) != bytes) std::abort();
  return 0;
}
