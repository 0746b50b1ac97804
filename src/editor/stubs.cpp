// Members whose concern has not been built yet. Each concern's own file replaces its block here.
#include "editor/editor.h"

namespace editor {

// ---- Key bindings
void Editor::editKey(const screen::Event& ev) {
  if (ev.Key == screen::KeyRune && ev.Mod == 0) typeRune(static_cast<char32_t>(ev.Rune));
}
void Editor::modernCtrl(char32_t, bool) {}
void Editor::ctrlKey(char32_t, bool) {}
void Editor::prefixKey(char32_t, const screen::Event&) {}
void Editor::gotoMark(int) {}
screen::Event Editor::altLetter(const screen::Event& ev, std::u32string_view) const { return ev; }

// ---- Find, replace and go to line
void Editor::findDialog() {}
void Editor::repeatFind() {}
void Editor::findPrevious() {}
void Editor::replaceDialog() {}
void Editor::gotoDialog() {}

// ---- Window drawing
int Editor::put(int x, int, std::u32string_view text, role) {
  return x + static_cast<int>(text.size());
}
int Editor::put(int x, int, std::string_view text, role) { return x + static_cast<int>(text.size()); }
void Editor::fill(int, int, int, int, char32_t, role) {}
void Editor::box(int, int, int, int, std::string_view, role, role) {}
void Editor::shadow(int, int, int, int) {}
void Editor::draw() { layout(); }
std::string Editor::title() const { return {}; }
void Editor::drawRef(std::string_view, bool) {}
void Editor::placeCursor() {}
screen::Cell Editor::styled(char32_t ch, role) const { return {static_cast<std::int32_t>(ch)}; }
palette editPalette(screen::Color, screen::Color) { return {}; }

// ---- Dialogs and message boxes
std::string item::Text() const { return {}; }
bool item::hasHot(char32_t) const { return false; }
std::u32string item::hots() const { return {}; }
bool dialog::focusOnButton() const { return false; }
std::u32string dialog::hotkeys() const { return {}; }
item& dialog::add(item it) {
  items.push_back(std::make_shared<item>(std::move(it)));
  return *items.back();
}
item* dialog::byID(const std::string&) const { return nullptr; }
void dialog::move(int) {}
char32_t hotOf(std::string_view) { return 0; }
std::pair<std::string, base::Status> Editor::runDialog(dialog&) { return {"cancel", base::ok}; }
void Editor::buttons(dialog&, const std::vector<std::string>&) {}
std::string Editor::msgBox(const std::string&, const std::vector<std::string>&,
                           const std::vector<std::string>&) {
  return "cancel";
}
void Editor::errBox(const std::string&) {}
int Editor::label(int x, int, std::string_view, role, role) { return x; }

// ---- Menus and mouse
base::Status Editor::menuLoop(int, bool) { return base::ok; }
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
