// The user's settings: their file format, the tolerant reader, and the Display and Keys dialogs
// of the Options menu that change them.
#include <iterator>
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

// What the code below counts on of each row: a default among its values, a name for every colour,
// an option for every scheme, a caption that names a number, and an id to find its control by.
// (Whether a row names its page is not asked: under the undefined-behaviour sanitizer GCC 12
// cannot compare the address of a page with null while compiling.)
consteval bool rowsHold() {
  for (const settingRow& r : settingRows) {
    const settingControl& c = r.control;
    if (r.def < r.lo || r.def > r.hi || !c.id) return false;
    switch (kindOf(r)) {
      case colourSetting:
        if (r.lo < 0 || r.hi >= static_cast<int>(colorNames.size())) return false;
        break;
      case flagSetting:
        if (!c.label) return false;
        break;
      case numberSetting:
        if (!c.caption.text) return false;
        break;
      case schemeSetting:
        if (r.hi - r.lo + 1 != static_cast<int>(std::size(c.options))) return false;
        for (const char* o : c.options)
          if (!o) return false;
        break;
    }
  }
  return true;
}
static_assert(rowsHold());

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

std::string keptLines(std::string_view stored) {
  std::string out;
  while (!stored.empty()) {
    const std::size_t nl = stored.find('\n');
    const std::string_view line = base::trimSpace(stored.substr(0, nl));
    stored.remove_prefix(nl == std::string_view::npos ? stored.size() : nl + 1);
    if (line.empty() || line == settingsSection) continue;
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && rowNamed(base::trimSpace(line.substr(0, eq)))) continue;
    out += line;
    out += '\n';
  }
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
  // The settings stay in force for this run either way; a failed save says why, so that the user
  // does not expect to find them next time.
  std::string bytes = encode(settings);
  if (auto stored = opts.Config->Load()) bytes += keptLines(*stored);
  if (auto saved = opts.Config->Save(bytes); !saved) {
    ui.message = "The settings were not saved: " + saved.error().text;
  }
}

void Editor::applySettings() {
  ui.theme.pal = editPalette(settings.text, settings.back);
  view.tabStop = settings.tabStops;
  view.setWrap(doc, settings.wrapLines);
}

namespace {

// The control of row r, showing the value v.
item control(const settingRow& r, int v) {
  const settingControl& c = r.control;
  switch (kindOf(r)) {
    case colourSetting: {
      item it;
      it.kind = kindListBox;
      it.x = c.x;
      it.y = c.y;
      it.w = c.w;
      it.h = c.h;
      it.id = c.id;
      it.list.assign(colorNames.begin(), colorNames.end());
      it.pick = v;
      // Open scrolled so that the picked colour shows, on the list's last row at the latest.
      it.ltop = it.pick >= it.h ? it.pick - it.h + 1 : 0;
      return it;
    }
    case flagSetting:
      return checkItem(c.x, c.y, c.label, c.id, v != 0);
    case numberSetting:
      return fieldItem(c.x, c.y, c.w, c.maxLen, c.id, base::utf8::decode(std::to_string(v)));
    case schemeSetting:
      break;
  }
  return optionsItem(c.x, c.y, c.id, {std::begin(c.options), std::end(c.options)},
                     v >= r.lo && v <= r.hi ? v - r.lo : 0);
}

dialog settingsBox(Editor& e, const settingsPage& page) {
  dialog d = dialogBox(page.title, page.w, page.h);
  for (const settingRow& r : settingRows) {
    const settingControl& c = r.control;
    if (c.in != &page) continue;
    for (const placedText& t : c.headings)
      if (t.text) d.add(labelItem(t.x, t.y, t.text));
    if (c.caption.text) d.add(labelItem(c.caption.x, c.caption.y, c.caption.text));
    d.add(control(r, valueOf(r, e.settings)));
  }
  e.buttons(d, {okButton, cancelButton, helpButton});
  return d;
}

// takeSettings reads the dialog's controls into s. A number outside its row's values is refused
// with the message that names it, and s is left as it was.
base::Status takeSettings(const dialog& d, const settingsPage& page, settings& s) {
  settings taken = s;
  for (const settingRow& r : settingRows) {
    if (r.control.in != &page) continue;
    const item& it = *d.byID(r.control.id);
    switch (kindOf(r)) {
      case colourSetting:
        setValue(r, taken, it.pick);
        break;
      case flagSetting:
        setValue(r, taken, it.checked ? 1 : 0);
        break;
      case schemeSetting:
        setValue(r, taken, r.lo + it.choice);
        break;
      case numberSetting: {
        const auto n = base::parseDecimal(base::trimSpace(it.Text()));
        if (!n || *n < r.lo || *n > r.hi) {
          // The caption, without its colon, names the number.
          std::string what = base::utf8::encode(labelText(r.control.caption.text));
          if (what.ends_with(':')) what.pop_back();
          return base::fail(what + " must be a number from " + std::to_string(r.lo) + " to " +
                            std::to_string(r.hi));
        }
        setValue(r, taken, static_cast<int>(*n));
        break;
      }
    }
  }
  s = taken;
  return base::ok;
}

// askSettings runs the dialog until it is left or what it holds can be taken; true when the
// settings took it.
bool askSettings(Editor& e, dialog& d, const settingsPage& page) {
  for (;;) {
    if (e.ask(d) != answer::ok) return false;
    const base::Status taken = takeSettings(d, page, e.settings);
    if (taken) return true;
    // Answered either way, the message brings the dialog back as it was.
    e.msgBox("", {taken.error().text}, {okButton, helpButton});
  }
}

}  // namespace

dialog Editor::displayBox() {
  return settingsBox(*this, displayPage);
}

void Editor::displayDialog() {
  dialog d = displayBox();
  if (!askSettings(*this, d, displayPage)) return;
  applySettings();
  saveSettings();
}

dialog Editor::keysBox() {
  return settingsBox(*this, keysPage);
}

void Editor::keysDialog() {
  dialog d = keysBox();
  if (!askSettings(*this, d, keysPage)) return;
  // A prefix typed under the old scheme means nothing under the new one.
  prefix = 0;
  saveSettings();
}

}  // namespace editor
