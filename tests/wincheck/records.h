// consoleRecords turns an event of a session into the input records a Windows console delivers
// for it when a person types or clicks: the modifier keys going down and up around the key, a
// key-down and a key-up record, surrogate pairs as two records, and the mouse's button states.
#pragma once

#include <vector>

#include "screen/screen.h"
#include "term/wintypes.h"

namespace wincheck {

// The virtual key that a console gives characters typed by other means than a key of the layout.
inline constexpr WORD vkPacket = 0xE7;

std::vector<INPUT_RECORD> consoleRecords(const screen::Event& e);

}  // namespace wincheck
