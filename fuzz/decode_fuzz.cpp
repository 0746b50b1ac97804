// Any bytes from a terminal decode without a crash or a hang; what is held back is a true suffix
// of the input, and a pause always drains it, but for a bracketed paste or a reply to a query
// whose end has not come. Every event is a key, and every character a Unicode scalar value.
//
// The bytes are decoded as they are, and once more with each byte from 0xF5 on (never in UTF-8)
// standing for a piece of the longer sequences, which the fuzzer would take long to come upon
// byte by byte: the enhanced keyboard forms, the keypad's numbers, replies and paste markers.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "term/keys.h"

namespace {

constexpr std::array<std::string_view, 11> pieces = {
    "\33[", "\33O", "u", "~", ";5", ":3", "\33P1$r", "\33]11;", "\33\\", "\33[27;", "\33[200~",
};

void check(const term::keyDecoder& dec, std::string_view in) {
  auto d = dec.decode(in, false);
  if (d.rest.size() > in.size() || !in.ends_with(d.rest)) std::abort();
  auto forced = dec.decode(d.rest, true);
  if (!forced.rest.empty() && !dec.pasting(forced.rest) && !dec.replying(forced.rest)) {
    std::abort();
  }
  for (const auto* evs : {&d.events, &forced.events}) {
    for (const auto& e : *evs) {
      if (e.Key == screen::KeyNone) std::abort();
      if (e.Key == screen::KeyRune &&
          (e.Rune < 0 || e.Rune > 0x10FFFF || (e.Rune >= 0xD800 && e.Rune <= 0xDFFF))) {
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const term::keyDecoder dec = term::newKeyDecoder(term::ANSI());
  std::string_view in(reinterpret_cast<const char*>(data), size);
  check(dec, in);

  std::string expanded;
  for (unsigned char b : in) {
    if (b >= 0xF5) {
      expanded += pieces[b - 0xF5];
    } else {
      expanded += char(b);
    }
  }
  if (expanded.size() != in.size()) check(dec, expanded);
  return 0;
}
