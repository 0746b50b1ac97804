#include "cmd/edit/notsaved.h"

namespace shell {

std::string shellWord(std::string_view name) {
  constexpr std::string_view plain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-";
  if (!name.empty() && name.find_first_not_of(plain) == std::string_view::npos) {
    return std::string(name);
  }
  // Inside single quotes nothing is special but the quote itself, which is closed, escaped and
  // opened again.
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace shell
