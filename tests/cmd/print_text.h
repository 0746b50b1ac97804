// The text the print command's tests send: UTF-8, and more than a pipe holds, so that a command
// that is fed before it is read from would block.
#pragma once

#include <string>

namespace shell {

inline std::string textToPrint() {
  std::string text = "line one\n\xC3\xA9t\xC3\xA9\n";
  for (int i = 0; i < 20000; ++i)
    text += "a longer text than a pipe holds\n";
  return text;
}

}  // namespace shell
