// splitLines cuts a text at its line feeds; a text ending in one gives an empty last line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t nl = text.find('\n');
    out.emplace_back(text.substr(0, nl));
    if (nl == std::string_view::npos) return out;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace testsupport
