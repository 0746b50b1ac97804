// The computer's clipboard as text. The terminal layer implements it and the editor uses it, so
// the interface lives here, below both.
#pragma once

#include <string>

#include "base/error.h"

namespace screen {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual base::Result<std::string> Get() = 0;
  virtual base::Status Set(const std::string& text) = 0;
  // GetPrimary reads the selection that a middle click pastes on X (the text last selected in any
  // window); it fails where there is none to read.
  virtual base::Result<std::string> GetPrimary() { return base::fail("no primary selection"); }
  // Reaches tells whether text that Set takes is known to reach the computer's clipboard, rather
  // than only a terminal that may ignore it.
  virtual bool Reaches() const { return true; }
};

}  // namespace screen
