// The release this program is: named by the About box and by --version alike.
#pragma once

#include <string_view>

namespace editor {

inline constexpr std::string_view appName = "scribbly";
inline constexpr std::string_view appVersion = "0.1.0.1697";

}  // namespace editor
