// The host services the program shell hands the editor. Each may be absent (a null pointer); the
// editor then reports "no printer is set up" or keeps its default settings.
#pragma once

#include <string>

#include "base/error.h"

namespace editor {

class Printer {
 public:
  virtual ~Printer() = default;
  // The error's text is shown to the user after "Printing failed: ".
  virtual base::Status Print(const std::string& text) = 0;
};

class Config {
 public:
  virtual ~Config() = default;
  // The stored settings text; no bytes and no error when nothing is stored yet.
  virtual base::Result<std::string> Load() = 0;
  virtual base::Status Save(const std::string& bytes) = 0;
};

}  // namespace editor
