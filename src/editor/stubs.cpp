// Members whose concern has not been built yet. Each concern's own file replaces its block here.
#include "editor/editor.h"

namespace editor {


// ---- Find, replace and go to line
void Editor::findDialog() {}
void Editor::repeatFind() {}
void Editor::findPrevious() {}
void Editor::replaceDialog() {}
void Editor::gotoDialog() {}

// ---- Window drawing

// ---- Menus and mouse
base::Status Editor::mouse(const screen::Event&) { return base::ok; }

// ---- Help
void Editor::helpFor(const std::string&) {}
void Editor::helpGettingStarted() {}
void Editor::helpKeyboard() {}
void Editor::helpKeyCodes() {}
void Editor::cmdAbout() {}

// ---- Options and settings
void Editor::loadSettings() {}
void Editor::saveSettings() {}
void Editor::applySettings() {}
void Editor::displayDialog() {}
void Editor::keysDialog() {}

}  // namespace editor
