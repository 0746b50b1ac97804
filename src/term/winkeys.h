// Translation of Windows console input records (keys, mouse, window size) into screen events.
// Plain code over the record types of wintypes.h, so it builds and is tested on every platform;
// the console device (tty_windows.cpp) only reads the records and hands them over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
};

// consoleMice decodes mouse records: only the left button and the vertical wheel are reported.
struct consoleMice {
  bool left = false;  // the left button was down at the last record

  // event takes a position relative to the visible window.
  std::optional<screen::Event> event(std::intptr_t x, std::intptr_t y, std::uint32_t buttons,
                                     std::uint32_t state, std::uint32_t flags);
};

// consoleInput is the decoding state of one console: what the device keeps between reads.
struct consoleInput {
  consoleKeys keys;
  consoleMice mice;

  // key appends the events of one key record: the decoded event repeated wRepeatCount times
  // (once for a count of 0).
  void key(std::vector<screen::Event>& out, const KEY_EVENT_RECORD& r);

  // mouse appends the event of one mouse record, if any. The console reports buffer
  // positions; origin is the buffer cell at the visible window's top-left corner, when it
  // could be read, and positions are made relative to it.
  void mouse(std::vector<screen::Event>& out, const MOUSE_EVENT_RECORD& r,
             std::optional<COORD> origin);
};

// foldPaste turns the events of one console read into one KeyPaste event when they look like
// pasted lines: nothing but characters, Tab and Enter without Ctrl or Alt, and an Enter with
// something after it. The console delivers pasted text as key records; typed one by one, each
// line would get Enter's indentation on top of its own. No person types a line break and more
// within one read.
void foldPaste(std::vector<screen::Event>& events);

}  // namespace term
