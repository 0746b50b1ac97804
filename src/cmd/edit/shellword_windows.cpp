#include "cmd/edit/notsaved.h"
#include "cmd/edit/shown.h"

namespace shell {

std::string shellWord(std::string_view name) {
  constexpr std::string_view plain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:\\/-";
  if (!name.empty() && name.find_first_not_of(plain) == std::string_view::npos) {
    return std::string(name);
  }
  // A Windows file name holds no control characters; an error text given here might.
  return "\"" + shown(name) + "\"";
}

}  // namespace shell
