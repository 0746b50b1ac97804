// A document on a recording screen, for the tests of commands that ask through dialogs.
#pragma once

#include <algorithm>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "support/scripted_screen.h"

namespace editor::findtest {

using screen::Event;
using testsupport::alt;
using testsupport::ctrl;
using testsupport::key;
using testsupport::rune;
using testsupport::typed;

// A scripted screen that keeps the text of every frame it flushed, so that a test can tell that
// a message box was shown even after the screen was drawn over.
class RecordingScreen : public testsupport::ScriptedScreen {
 public:
  base::Status Flush() override {
    frames.push_back(text());
    return ScriptedScreen::Flush();
  }
  bool shown(std::string_view s) const {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const std::string& f) { return f.find(s) != std::string::npos; });
  }
  // The first flushed row that holds `label`, or empty.
  std::string rowWith(std::string_view label) const {
    for (const std::string& f : frames) {
      for (std::size_t at = 0, nl; at <= f.size(); at = nl + 1) {
        nl = std::min(f.find('\n', at), f.size());
        const std::string row = f.substr(at, nl - at);
        if (row.find(label) != std::string::npos) return row;
      }
    }
    return {};
  }
  std::vector<std::string> frames;
};

// A document on a recording screen; keys are queued with `keys` and answer the dialogs that the
// command under test opens.
struct Doc {
  explicit Doc(const std::string& text, int cx = 0, int cy = 0) {
    e = Editor::New(&scr, nullptr, {});
    e->SetText(text);
    e->layout();
    e->view.place(cx, cy);
  }
  void keys(std::vector<Event> evs) {
    for (const Event& ev : evs)
      scr.push(ev);
  }
  // The selection as (anchor column, cursor column), or (-1, -1) without one.
  std::pair<int, int> selected() const {
    if (!e->view.hasSel()) return {-1, -1};
    return {e->view.ax, e->view.cx};
  }
  RecordingScreen scr;
  std::unique_ptr<Editor> e;
};

inline const Event enter = key(screen::KeyEnter);
inline const Event esc = key(screen::KeyEsc);

}  // namespace editor::findtest
