// Translation of Windows console input records (keys, mouse, window size) into screen events.
// Plain code over the record types of wintypes.h, so it builds and is tested on every platform;
// the console device (tty_windows.cpp) only reads the records and hands them over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "term/wintypes.h"

namespace term {

// vkKeys maps the virtual-key codes of the keys that have their own Key to that Key.
struct vkKey {
  std::uint16_t vk;
  screen::Key key;
};
extern const std::array<vkKey, 26> vkKeys;

// consoleKeys decodes key records one at a time. Its state carries over from record to record
// (and across reads): a character outside the Basic Multilingual Plane arrives as two records,
// and Alt tapped alone is known only at its release.
struct consoleKeys {
  std::uint16_t high = 0;  // a high surrogate waiting for its low half; 0 when none
  bool altAlone = false;   // Alt is down and no other key has been pressed since

  // event gives the event of one key record, if it makes one. ch is the record's UTF-16 unit
  // and state its dwControlKeyState.
  std::optional<screen::Event> event(bool down, std::uint16_t vk, std::uint16_t ch,
                                     std::uint32_t state);

 private:
  // typed is the character of one UTF-16 unit, pairing surrogates.
  std::optional<screen::Event> typed(std::uint16_t ch);
};

// consoleMice decodes mouse records: only the left button and the vertical wheel are reported.
struct consoleMice {
  bool left = false;  // the left button was down at the last record
  // The part of the wheel's turn not yet reported, in the console's units: a notch is 120, and a
  // precision touchpad sends a fraction of one at a time.
  int wheel = 0;

  // event appends the events of one mouse record; x and y are relative to the visible window.
  // A turn of the wheel gives one wheel event for each whole notch.
  void event(std::vector<screen::Event>& out, std::intptr_t x, std::intptr_t y,
             std::uint32_t buttons, std::uint32_t state, std::uint32_t flags);
};

// consoleInput is the decoding state of one console: what the device keeps between reads.
struct consoleInput {
  consoleKeys keys;
  consoleMice mice;

  // key appends the events of one key record: the decoded event repeated wRepeatCount times
  // (once for a count of 0).
  void key(std::vector<screen::Event>& out, const KEY_EVENT_RECORD& r);

  // mouse appends the events of one mouse record. The console reports buffer positions; origin
  // is the buffer cell at the visible window's top-left corner, when it could be read, and
  // positions are made relative to it.
  void mouse(std::vector<screen::Event>& out, const MOUSE_EVENT_RECORD& r,
             std::optional<COORD> origin);
};

// The most text one paste carries: a longer one arrives as several.
inline constexpr std::size_t pasteMost = std::size_t{1} << 20;

// consoleRead gathers the events of one read of the console, record by record. The console
// delivers pasted text as key records, one or more a character, all at once; a person's keys
// come one record at a time. So a run of text (characters, Tab and Enter, without Ctrl or Alt)
// that two key records or more typed within one read is one KeyPaste: inserted as it came, it is
// one step to undo and gets no indentation from Enter. A key repeated by its record's count is
// one record: held down, it types.
class consoleRead {
 public:
  explicit consoleRead(consoleInput& in) : in_(in) {}

  void key(const KEY_EVENT_RECORD& r);
  void mouse(const MOUSE_EVENT_RECORD& r, std::optional<COORD> origin);

  // inText: the read so far ends in a run of text, which the records still waiting may go on
  // with; full: that run holds pasteMost bytes or more, and is to be handed on.
  bool inText() const { return runRecords_ > 0; }
  bool full() const { return runText_.size() >= pasteMost; }

  // take ends the read and gives its events.
  std::vector<screen::Event> take();

 private:
  void endRun();

  consoleInput& in_;
  std::vector<screen::Event> out_;
  std::vector<screen::Event> runEvents_;  // the run, while a single record typed it
  std::string runText_;                   // the run as text, once two records have
  std::size_t runRecords_ = 0;
};

}  // namespace term
