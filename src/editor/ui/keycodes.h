// The key codes reference: for each key the editor cares about, what a terminal sends, what the
// Windows console reports and what a browser reports. Pure data and text; the help viewer shows
// keyCodesTopic, and KEYCODES.md at the project's root explains the notes to users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace editor {

struct KeyCode {
  std::string Name;       // as the help names it, e.g. "Shift+Tab"
  screen::Event Event;    // only Key, Rune and Mod are set
  std::string Seq;        // the bytes a terminal sends; empty when it cannot send the key alone
  std::uint16_t VK = 0;   // Windows virtual-key code; 0 for none
  std::int32_t Char = 0;  // the character code that comes with the key; 0 for none
  std::string Web;        // browser KeyboardEvent.key; empty for none
  std::string WebCode;    // browser KeyboardEvent.code, the physical key
  std::string Note;
};

// KeyCodes builds the 84 rows, the same on every call: the ten cursor and editing keys each
// followed by its Shift, Ctrl and Shift+Ctrl forms, Enter to Alt+F1, Ctrl+A to Ctrl+Z, and the
// keys a terminal cannot send as they are.
std::vector<KeyCode> KeyCodes();

// showSeq writes bytes as space-separated words: "ESC [ 1 ; 5 A"; "-" for none.
std::string showSeq(std::string_view seq);
// showVK is two or more upper-case hexadecimal digits, or "-" for 0.
std::string showVK(std::uint16_t vk);
// showWeb is the browser's key value, or "-" for none.
std::string showWeb(std::string_view web);

// keyCodesTopic is the text of the help topic "Key Codes": lines separated by line feeds, ending
// with the link back to the keyboard topic and no line feed after it.
std::string keyCodesTopic();

}  // namespace editor
