// Random editing sessions: a seeded list of events (keys of both schemes, pastes, size changes)
// run through the event loop on a scripted screen, with what must hold after every event checked
// as it goes. A failing list is shrunk to the shortest one that still fails.
#pragma once

#include <cstdint>
#include <functional>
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
  // Read-only: every change is taken back with a message, which the next event clears.
  bool readOnly = false;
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
//
// With a burst seed the events come in bursts of one to eight, the seed choosing how many: each
// burst is all there before the editor looks, as keys typed ahead, held down or pasted by a
// terminal that does not mark a paste, and is handled before one frame; what must hold is then
// checked after every burst.
std::optional<std::string> check(const session& s, std::uint64_t bursts = 0);

// sameInBursts: the session handled in bursts leaves, after every burst, the text, the cursor, the
// view and the undo steps that handling it one event a frame leaves after the same events.
std::optional<std::string> sameInBursts(const session& s, std::uint64_t bursts);

// lastCopyHolds runs the session, in bursts, on a named document whose changes are kept in
// recovery copies, and after every burst has the editor write the copy that the termination
// watcher writes when the editor's thread does not answer: it must hold the document as it
// stands.
std::optional<std::string> lastCopyHolds(const session& s, std::uint64_t bursts);

// shrink removes events from a failing session for as long as it still fails (check by default).
session shrink(session s, const std::function<bool(const session&)>& fails = {});

// describe names an event as a user would type it ("Shift+Left", "Paste[a\\nb]", "Resize 40x10").
std::string describe(const screen::Event& e);
std::string describe(const std::vector<screen::Event>& events);

}  // namespace testsupport
