// Any bytes from a terminal decode without a crash or a hang; what is held back is a true suffix
// of the input, and a pause always drains it, but for a bracketed paste whose end has not come.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "term/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const term::keyDecoder dec = term::newKeyDecoder(term::ANSI());
  std::string_view in(reinterpret_cast<const char*>(data), size);

  auto d = dec.decode(in, false);
  if (d.rest.size() > in.size() || !in.ends_with(d.rest)) std::abort();
  for (const auto& e : d.events) {
    if (e.Key == screen::KeyNone) std::abort();
  }
  auto forced = dec.decode(d.rest, true);
  if (!forced.rest.empty() && !dec.pasting(forced.rest)) std::abort();
  return 0;
}
