// Readable names for events, so that a failing case reads "Ctrl+Up", not a struct of numbers.
#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/printers.h"

namespace termtest {

inline std::string name(const screen::Event& e) {
  return testsupport::eventName(e);
}

inline std::vector<std::string> names(const std::vector<screen::Event>& evs) {
  std::vector<std::string> out;
  for (const auto& e : evs)
    out.push_back(name(e));
  return out;
}

}  // namespace termtest
