// Members whose concern has not been built yet. Each concern's own file replaces its block here.
#include "editor/editor.h"

namespace editor {


// ---- Window drawing


// ---- Help
void Editor::helpFor(const std::string&) {}
void Editor::helpGettingStarted() {}
void Editor::helpKeyboard() {}
void Editor::helpKeyCodes() {}
void Editor::cmdAbout() {}


}  // namespace editor
