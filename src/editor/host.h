// The host services the program shell hands the editor. Each may be absent (a null pointer); the
// editor then reports "no printer is set up" or keeps its default settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"

namespace editor {

class Printer {
 public:
  virtual ~Printer() = default;
  // The error's text is shown to the user after "Printing failed: ".
  virtual base::Status Print(const std::string& text) = 0;
  // Title names the next print job after the document ("notes.txt", "Untitled"), for a printer
  // whose queue shows names.
  virtual void Title(const std::string& name) { (void)name; }
  // PrintTold prints as Print does, telling `told` how many bytes of the text the printer has
  // taken so far, as it takes them and every so often while it holds the rest up (a full pipe, a
  // slow spooler), so that the editor can show how far a long print has got. A printer that
  // cannot tell takes the text at once.
  virtual base::Status PrintTold(const std::string& text,
                                 const std::function<void(std::uint64_t sent)>& told) {
    (void)told;
    return Print(text);
  }
};

class Config {
 public:
  virtual ~Config() = default;
  // The stored settings text; no bytes and no error when nothing is stored yet.
  virtual base::Result<std::string> Load() = 0;
  virtual base::Status Save(const std::string& bytes) = 0;
};

}  // namespace editor
