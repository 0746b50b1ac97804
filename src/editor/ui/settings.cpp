// The user's settings: their file format, the tolerant reader, and the Display and Keys dialogs
// of the Options menu that change them.
#include <cstdio>
#include <string>

#include "base/decimal.h"
#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/items.h"
#include "editor/ui/menu.h"
#include "editor/ui/settings.h"

namespace editor {

const std::array<const char*, 16> colorNames = {
    "Black", "Blue",   "Green",   "Cyan",   "Red",   "Magenta", "Brown",  "White",
    "Gray",  "BrBlue", "BrGreen", "BrCyan", "BrRed", "Pink",    "Yellow", "BrWhite",
};

settings defaultSettings() {
  return {};
}

std::string encode(const settings& s) {
  char out[160];
  const int n = std::snprintf(out, sizeof out,
                              "[Scribbly]\nTextColor=%d\nBackColor=%d\nScrollBars=%d\nTabStops=%d\n"
                              "Keys=%s\n",
                              static_cast<int>(s.text), static_cast<int>(s.back),
                              s.scrollBars ? 1 : 0, s.tabStops, String(s.keys));
  return std::string(out, static_cast<std::size_t>(n));
}

namespace {

// Only ASCII letters need folding here: no other character lower-cases into "modern" or
// "wordstar".
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

settings parseSettings(std::string_view bytes) {
  settings s = defaultSettings();
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    std::string_view line = base::trimSpace(bytes.substr(0, nl));
    bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);

    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;  // the section header, or anything else
    const std::string_view name = base::trimSpace(line.substr(0, eq));
    const std::string_view value = base::trimSpace(line.substr(eq + 1));

    if (name == "Keys") {
      const std::string v = asciiLower(value);
      if (v == "modern") s.keys = KeysModern;
      if (v == "wordstar") s.keys = KeysWordStar;
      continue;
    }
    const auto n = base::parseDecimal(value);
    if (!n) continue;
    if (name == "TextColor" && *n >= 0 && *n <= 15) s.text = static_cast<screen::Color>(*n);
    if (name == "BackColor" && *n >= 0 && *n <= 15) s.back = static_cast<screen::Color>(*n);
    if (name == "ScrollBars") s.scrollBars = *n != 0;
    if (name == "TabStops" && *n >= 1 && *n <= 99) s.tabStops = static_cast<int>(*n);
  }
  return s;
}

void Editor::loadSettings() {
  if (!opts.Config) return;
  auto bytes = opts.Config->Load();
  if (!bytes) return;  // no file yet, or unreadable: the defaults stay, silently
  settings = parseSettings(*bytes);
}

void Editor::saveSettings() {
  if (!opts.Config) return;
  // A failed save is not reported: the settings stay in force for this run.
  (void)opts.Config->Save(encode(settings));
}

void Editor::applySettings() {
  ui.theme.pal = editPalette(settings.text, settings.back);
  tabStop = settings.tabStops;
}

namespace {

item colorList(int x, std::string id, screen::Color picked) {
  item it;
  it.kind = kindListBox;
  it.x = x;
  it.y = 4;
  it.w = 10;
  it.h = 5;
  it.id = std::move(id);
  it.list.assign(colorNames.begin(), colorNames.end());
  it.pick = picked;
  // Open scrolled so that the picked colour shows, on the list's last row at the latest.
  it.ltop = it.pick >= it.h ? it.pick - it.h + 1 : 0;
  return it;
}

}  // namespace

dialog Editor::displayBox() {
  dialog d = dialogBox("Display", 60, 18);
  d.add(labelItem(2, 1, "Colors"));
  d.add(labelItem(4, 3, "Normal Text"));
  d.add(labelItem(24, 2, "&Foreground"));
  d.add(colorList(24, "fg", settings.text));
  d.add(labelItem(40, 2, "&Background"));
  d.add(colorList(40, "bg", settings.back));
  d.add(labelItem(2, 10, "Display Options"));
  d.add(checkItem(4, 12, "&Scroll Bars", "scroll", settings.scrollBars));
  d.add(labelItem(28, 12, "&Tab Stops:"));
  d.add(fieldItem(40, 12, 3, 2, "tabs", base::utf8::decode(std::to_string(settings.tabStops))));
  buttons(d, {okButton, cancelButton, helpButton});
  return d;
}

void Editor::displayDialog() {
  dialog d = displayBox();
  for (;;) {
    if (ask(d) != answer::ok) return;
    const std::string typed = d.byID("tabs")->Text();
    const auto n = base::parseDecimal(base::trimSpace(typed));
    if (!n || *n < 1 || *n > 99) {
      msgBox("", {"Tab Stops must be a number from 1 to 99"}, {okButton, helpButton});
      continue;
    }
    settings.text = static_cast<screen::Color>(d.byID("fg")->pick);
    settings.back = static_cast<screen::Color>(d.byID("bg")->pick);
    settings.scrollBars = d.byID("scroll")->checked;
    settings.tabStops = static_cast<int>(*n);
    applySettings();
    saveSettings();
    return;
  }
}

dialog Editor::keysBox() {
  dialog d = dialogBox("Keys", 70, 12);  // the longer option label whole, with room
  d.add(labelItem(2, 1, "Shortcut keys"));
  d.add(optionsItem(4, 3, "keys",
                    {"&Modern: Ctrl+N, Ctrl+S, Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V",
                     "&WordStar: the Kestrel Editor's own, Ctrl+Q,F and Ctrl+Y"},
                    settings.keys == KeysWordStar ? 1 : 0));
  buttons(d, {okButton, cancelButton, helpButton});
  return d;
}

void Editor::keysDialog() {
  dialog d = keysBox();
  if (ask(d) != answer::ok) return;
  settings.keys = d.byID("keys")->choice == 1 ? KeysWordStar : KeysModern;
  // A prefix typed under the old scheme means nothing under the new one.
  prefix = 0;
  saveSettings();
}

}  // namespace editor
