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
};

}  // namespace screen
