/*
 * Puts a name in double quotes unless it is made of plain characters alone.
 */
#include "cmd/edit/notsaved.h"

namespace shell {

std::string shellWord(std::string_view name) {
  constexpr std::string_view plain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:\\/-";
  // An empty name must come out as "", not vanish.
  if (!name.empty() && name.find_first_not_of(plain) == std::string_view::npos) {
    return std::string(name);
  }
  return "\"" + std::string(name) + "\"";
}

}  // namespace shell
