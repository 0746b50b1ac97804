// FakeClipboard is the computer's clipboard in memory, with the X primary selection beside it:
// tests say what each holds, whether it can be read, and whether copies reach the computer.
#pragma once

#include <optional>
#include <string>

#include "screen/clipboard.h"

namespace testsupport {

struct FakeClipboard : screen::Clipboard {
  std::string text;
  bool broken = false;  // Get and Set fail
  int sets = 0;
  std::optional<std::string> primary;  // none: GetPrimary fails
  int primaryReads = 0;
  bool reaches = true;

  base::Result<std::string> Get() override {
    if (broken) return base::fail("no clipboard here");
    return text;
  }
  base::Status Set(const std::string& t) override {
    if (broken) return base::fail("no clipboard here");
    ++sets;
    text = t;
    return base::ok;
  }
  base::Result<std::string> GetPrimary() override {
    ++primaryReads;
    if (!primary) return base::fail("no primary selection");
    return *primary;
  }
  bool Reaches() const override { return reaches; }
};

}  // namespace testsupport
