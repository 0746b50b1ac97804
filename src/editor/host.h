// Services the program shell hands the editor: a print command and a settings store. Either may
// be missing; the editor then reports that no printer is set up, or keeps its default settings.
#pragma once

#include <string>

#include "base/error.h"

namespace editor {

class Printer {
 public:
  virtual ~Printer() = default;
  // Print sends the text (UTF-8) to the printer and waits until it has taken it.
  virtual base::Status Print(const std::string& text) = 0;
};

class Config {
 public:
  virtual ~Config() = default;
  // Load gives the settings file's bytes; a file that is not there gives no bytes and no error.
  virtual base::Result<std::string> Load() = 0;
  virtual base::Status Save(const std::string& bytes) = 0;
};

}  // namespace editor
