// Random editing sessions: a seeded list of events (keys of both schemes, pastes, size changes)
// run through the event loop on a scripted screen, with what must hold after every event checked
// as it goes. A failing list is shrunk to the shortest one that still fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "screen/screen.h"

namespace testsupport {

struct session {
  // The document at the start: long lines, tabs, wide characters, characters of several code
  // points.
  std::string text;
  editor::KeyMode keys = editor::KeysModern;
  // Long lines wrapped; the mouse, too, then takes part, on the text and the scroll bars.
  bool wrap = false;
  std::vector<screen::Event> events;
};

// randomSession makes a session of n events from a seed; the same seed gives the same session.
session randomSession(std::uint64_t seed, int n, bool wrap = false);

// check runs a session on a fresh editor. After every event: the cursor is inside the text area
// (wrapped, its row is one the window shows, and the first row shown is one of its line's rows)
// and never inside a character, the screen's cursor cell is inside the window, every bookmark set
// is on a line of the document, and the frame equals the one a fresh editor in the same state
// draws from scratch. At the end: undoing everything gives the starting text back and redoing
// everything the final text. It gives the first failure found, or nothing.
std::optional<std::string> check(const session& s);

// shrink removes events from a failing session for as long as it still fails.
session shrink(session s);

// describe names an event as a user would type it ("Shift+Left", "Paste[a\\nb]", "Resize 40x10").
std::string describe(const screen::Event& e);
std::string describe(const std::vector<screen::Event>& events);

}  // namespace testsupport
