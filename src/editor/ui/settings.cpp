// The user's settings: their file format, the tolerant reader, and the Display and Keys dialogs
// of the Options menu that change them.
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "base/decimal.h"
#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/ui/items.h"
#include "editor/ui/menu.h"
#include "editor/ui/settings.h"

namespace editor {

namespace {

template <settingKind k, class T>
constexpr bool kindIs = std::is_same_v<std::variant_alternative_t<k, settingMember>, T settings::*>;
static_assert(kindIs<colourSetting, screen::Color> && kindIs<flagSetting, bool> &&
              kindIs<numberSetting, int> && kindIs<schemeSetting, KeyMode>);

consteval bool rowsHold() {
  for (const settingRow& r : settingRows) {
    if (r.def < r.lo || r.def > r.hi) return false;
    if (kindOf(r) == colourSetting && (r.lo < 0 || r.hi >= int(colorNames.size()))) return false;
  }
  return true;
}
static_assert(rowsHold(), "a default outside its row's values, or a colour without a name");

// Only ASCII letters need folding here: no other character lower-cases into a scheme's name.
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const settingRow* rowNamed(std::string_view name) {
  for (const settingRow& r : settingRows)
    if (name == r.name) return &r;
  return nullptr;
}

// The value a line gives its row, or none when the line is to be ignored.
std::optional<int> readValue(const settingRow& r, std::string_view text) {
  if (kindOf(r) == schemeSetting) {
    const std::string v = asciiLower(text);
    for (int k = r.lo; k <= r.hi; ++k)
      if (v == String(static_cast<KeyMode>(k))) return k;
    return std::nullopt;
  }
  const auto n = base::parseDecimal(text);
  if (!n) return std::nullopt;
  if (kindOf(r) == flagSetting) return *n != 0 ? 1 : 0;
  if (*n < r.lo || *n > r.hi) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace

settings defaultSettings() {
  settings s;
  for (const settingRow& r : settingRows)
    setValue(r, s, r.def);
  return s;
}

std::string valueText(const settingRow& r, const settings& s) {
  switch (kindOf(r)) {
    case flagSetting:
      return valueOf(r, s) != 0 ? "1" : "0";
    case schemeSetting:
      return String(static_cast<KeyMode>(valueOf(r, s)));
    case colourSetting:
    case numberSetting:
      break;
  }
  return std::to_string(valueOf(r, s));
}

std::string encode(const settings& s) {
  std::string out(settingsSection);
  out += '\n';
  for (const settingRow& r : settingRows)
    out += std::string(r.name) + "=" + valueText(r, s) + "\n";
  return out;
}

settings parseSettings(std::string_view bytes) {
  settings s = defaultSettings();
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    std::string_view line = base::trimSpace(bytes.substr(0, nl));
    bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);

    // The section header is not checked: it is one of the lines without "=".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const settingRow* r = rowNamed(base::trimSpace(line.substr(0, eq)));
    if (!r) continue;
    if (auto v = readValue(*r, base::trimSpace(line.substr(eq + 1)))) setValue(*r, s, *v);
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
