// Marked texts: a document with its cursor and selection written into it, so that an editing test
// reads as before and after. '|' is the cursor and '^' the anchor of a selection; a '.' run right
// after a line's last character stands for columns beyond its end ("ab..|" is the cursor at column
// 4 of the line "ab"). Texts used with markers must not hold '|', '^' or '.' themselves.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "screen/screen.h"

namespace testsupport {

// Loads a marked text into the editor: SetText, then the cursor, `want` and the selection.
void setMarked(editor::Editor& e, std::string_view marked);
// The editor's document with its cursor, and its anchor when `sel` is set.
std::string marked(const editor::Editor& e);

// act runs op through the editor's own `step`, as the event loop runs one event. For operations
// whose key binding is not what is tested.
void act(editor::Editor& e, const screen::Event& ev, const std::function<void()>& op);

}  // namespace testsupport
