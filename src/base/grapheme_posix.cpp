/*
 * Leaves the boundary decision to utf8proc, which reads and updates the caller's state in place
 * between calls.
 */
#include <utf8proc.h>

#include "base/grapheme.h"

namespace base::unicode {

bool graphemeBreak(char32_t a, char32_t b, std::int32_t& state) noexcept {
  return utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(a),
                                          static_cast<utf8proc_int32_t>(b), &state);
}

}  // namespace base::unicode
