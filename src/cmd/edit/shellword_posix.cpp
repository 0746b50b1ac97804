#include "cmd/edit/notsaved.h"
#include "cmd/edit/shown.h"

namespace shell {

std::string shellWord(std::string_view name) {
  constexpr std::string_view plain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-";
  if (!name.empty() && name.find_first_not_of(plain) == std::string_view::npos) {
    return std::string(name);
  }
  // A control character would act on the terminal the command is printed to: the name is written
  // with escapes, in the quotes that read them back (bash, zsh, ksh and POSIX shells of today).
  if (needsEscape(name)) return dollarQuoted(name);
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
