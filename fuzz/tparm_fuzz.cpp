// Any capability string expands without a crash, with any parameters.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "term/terminfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int64_t params[9] = {};
  std::size_t n = std::min(size, sizeof params);
  std::memcpy(params, data, n);
  std::string_view s(reinterpret_cast<const char*>(data) + n, size - n);
  term::TParm(s, params);
  return 0;
}
