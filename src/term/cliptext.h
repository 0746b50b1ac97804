// The text of the Windows clipboard (the CF_UNICODETEXT format) and the editor's text: plain
// conversions, apart from the clipboard calls so that they are tested everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace term {

// The most UTF-16 units read from the clipboard (4 MiB of text).
inline constexpr std::size_t clipboardMaxUnits = 2097152;

// clipboardUnits is the text as it goes on the clipboard: each line feed becomes CR LF (a CR
// already there is kept, so CR LF becomes CR CR LF), in UTF-16, ending in one zero unit.
std::u16string clipboardUnits(std::string_view text);

// clipboardText reads the units up to the first zero unit, but no more than `limit` of them (less
// the first half of a pair the limit cuts), and returns them as UTF-8 with an unpaired surrogate
// as U+FFFD. Line endings stay as they are.
std::string clipboardText(const char16_t* units, std::size_t limit);

}  // namespace term
