// How many cells of a character terminal a code point takes, as this system counts them, so that
// the editor's columns and the terminal's cursor agree.
#pragma once

#include <cstdint>

namespace base::unicode {

// isWide: an East Asian Wide or Fullwidth character, two cells; every other character is one.
// The ranges are a fixed list, whatever Unicode version a terminal follows.
bool isWide(char32_t r) noexcept;

// The characters a terminal draws in no cell of their own: combining marks (which it puts on the
// cell before them, Hangul vowel and final jamo included) and format characters and separators
// (zero-width, bidirectional controls, the byte-order mark, tags, line and paragraph separators),
// which it hides or obeys. The editor counts each of them as one column, so the terminal layer
// shows them as a visible stand-in.
enum class invisible : std::uint8_t { none, mark, format };
invisible invisibleKind(char32_t r) noexcept;

}  // namespace base::unicode
