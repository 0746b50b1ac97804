// UTF-16, as the Windows API speaks it (the clipboard, file names). Conversions never fail:
// what cannot be represented becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace base::utf16 {

// fromUTF8 converts UTF-8 to UTF-16; each malformed byte becomes U+FFFD.
std::u16string fromUTF8(std::string_view s);

// toUTF8 converts UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUTF8(std::u16string_view s);

}  // namespace base::utf16
