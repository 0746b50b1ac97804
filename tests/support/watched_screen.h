// A scripted screen for tests of long work: it keeps the status row and the text of every frame it
// flushed, and its zero-wait poll finds nothing when no key is waiting (the scripted screen ends
// its input there instead, which stoppable work would take for a closed terminal).
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scripted_screen.h"

namespace testsupport {

class WatchedScreen : public ScriptedScreen {
 public:
  using ScriptedScreen::ScriptedScreen;

  std::vector<std::string> statusRows;
  std::vector<std::string> frames;
  bool seen(std::string_view what) const {  // in any frame flushed so far
    return std::any_of(frames.begin(), frames.end(),
                       [&](const std::string& f) { return f.find(what) != std::string::npos; });
  }
  base::Status Flush() override {
    statusRows.push_back(row(Size().h - 1));
    frames.push_back(text());
    return ScriptedScreen::Flush();
  }
  base::Result<std::optional<screen::Event>> PollEventFor(std::chrono::milliseconds wait) override {
    if (!closed() && wait.count() == 0 && pending() == 0) return std::nullopt;
    return ScriptedScreen::PollEventFor(wait);
  }
};

}  // namespace testsupport
