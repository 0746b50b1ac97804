// consoleRecords turns an event of a session into the input records a Windows console delivers
// for it when a person types or clicks: the modifier keys going down and up around the key, a
// key-down and a key-up record, surrogate pairs as two records, and the mouse's button states.
// The other builders give the records of what has no event of its own: a key of a layout with
// AltGr, a dead key, an Alt+numpad code, a paste, as Microsoft's console maintainers describe
// them (microsoft/terminal #3323, #9052 and pull request #19511).
#pragma once

#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "term/wintypes.h"

namespace wincheck {

// The virtual key that a console gives characters typed by other means than a key of the layout.
inline constexpr WORD vkPacket = 0xE7;

std::vector<INPUT_RECORD> consoleRecords(const screen::Event& e);

using records = std::vector<INPUT_RECORD>;

// pressed: a key of the layout pressed and released with the modifiers of state held (their own
// records not included), its record counting `repeat` presses.
records pressed(WORD vk, char16_t ch, DWORD state = 0, WORD repeat = 1);
// shifted: Shift held around a key.
records shifted(WORD vk, char16_t ch);
// altGr: the AltGr key held around a key, which the console reports as left Ctrl and right Alt.
records altGr(WORD vk, char16_t ch);
// ctrlAlt: left Ctrl and left Alt held around a key, which Windows types as AltGr does.
records ctrlAlt(WORD vk, char16_t ch);
// deadKey: a dead key (with Shift when `shift`), which types nothing, then the key it changes
// into `composed`.
records deadKey(WORD dead, bool shift, WORD vk, char16_t composed);
// altNumpad: Alt held while digits are typed on the numeric keypad; the console gives the
// character they make on Alt's release. Without digits it is the form conhost gives a pasted
// character the layout lacks under the UTF-8 code page: Alt down, Alt up carrying it.
records altNumpad(std::string_view digits, char16_t ch);
// pastedUS: text pasted into a console whose layout is the United States one, as conhost makes
// key records of it: a character of the layout as its key (with Shift where it needs it), a line
// break as Enter, any other UTF-16 unit as altNumpad without digits.
records pastedUS(std::u16string_view text);

// wheeled: a turn of the vertical wheel by delta (120 a notch, up when positive) at a cell.
records wheeled(int x, int y, int delta);

records operator+(records a, const records& b);

}  // namespace wincheck
