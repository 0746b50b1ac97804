// No utf8proc on Windows: the rules over the generated classes serve instead.
#include "base/grapheme.h"

namespace base::unicode {

bool graphemeBreak(char32_t a, char32_t b, std::int32_t& state) noexcept {
  return tables::graphemeBreak(a, b, state);
}

}  // namespace base::unicode
