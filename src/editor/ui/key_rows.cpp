// The keyboard topic: the rows of each scheme's keys (editor/commands/keys.h) as the user reads
// them.
#include <algorithm>
#include <cstdio>

#include "base/utf8.h"
#include "editor/commands/keys.h"
#include "editor/editor.h"
#include "editor/ui/topics.h"

namespace editor {

namespace {

std::string strokeName(keyStroke s, bool withMods) {
  if (!withMods) s.press.mod = 0;
  return keyName(s);
}

// The digit a stroke ends in, or 0.
char32_t lastDigit(const keyStroke& s) {
  const char32_t d = s.after != 0 ? s.after : s.press.key == screen::KeyRune ? s.press.letter : 0;
  return d >= '0' && d <= '9' ? d : 0;
}

std::string joinKeys(std::span<const schemeKey> keys, bool shareMods) {
  std::string out;
  for (std::size_t i = 0; i < keys.size() && keys[i].stroke.press.key != screen::KeyNone;) {
    if (!out.empty()) out += ", ";
    out += strokeName(keys[i].stroke, i == 0 || !shareMods);
    // A run of strokes alike but for consecutive digits is written as a range.
    std::size_t j = i + 1;
    for (; j < keys.size() && lastDigit(keys[i].stroke) != 0; ++j) {
      keyStroke next = keys[i].stroke;
      (next.after != 0 ? next.after : next.press.letter) += char32_t(j - i);
      if (keys[j].stroke != next) break;
    }
    if (j > i + 1) {
      out += '-';
      out += static_cast<char>(lastDigit(keys[j - 1].stroke));
    }
    i = j;
  }
  return out;
}

// Where the description column starts, and how wide a line of the help window may be.
constexpr std::size_t whatCol = 2 + 24 + 1;
constexpr std::size_t lineMax = 71;

// appendRow writes "  %-24s %s\n"; a description that would run past the line's limit breaks at
// its last space that fits and goes on under itself, so that no words are lost off the edge of
// an 80-column window.
void appendRow(std::string& out, const keyRow& row) {
  char keys[64];
  std::snprintf(keys, sizeof keys, "  %-24.*s ", int(row.keys.size()), row.keys.data());
  out += keys;
  std::u32string what = base::utf8::decode(row.what);
  const std::size_t room = lineMax - whatCol;
  while (what.size() > room) {
    std::size_t cut = what.rfind(U' ', room);
    if (cut == std::u32string::npos || cut == 0) cut = room;
    out += base::utf8::encode(std::u32string_view(what).substr(0, cut));
    out += '\n';
    out.append(whatCol, ' ');
    what.erase(0, cut < what.size() && what[cut] == U' ' ? cut + 1 : cut);
  }
  out += base::utf8::encode(what);
  out += '\n';
}

}  // namespace

std::string rowKeys(const schemeRow& row) {
  if (*row.label) return row.label;
  return joinKeys(row.keys, row.shareMods);
}

std::string rowWhat(const schemeRow& row) {
  std::string out = row.what;
  const std::string same = joinKeys(row.same, false);
  if (same.empty() && !*row.note) return out;
  return out + " (" + same + row.note + ")";
}

namespace {

bool used(const schemeKey& k) {
  return k.stroke.press.key != screen::KeyNone;
}

}  // namespace

keyRow shownRow(const schemeRow& row, bool exact) {
  if (exact) return {row.heading, rowKeys(row), rowWhat(row)};
  const auto named = [&](const keyPress& p) {
    const auto is = [&](const schemeKey& k) { return k.stroke == keyStroke{p}; };
    return std::ranges::any_of(row.keys, is) || std::ranges::any_of(row.same, is);
  };
  // A key sent as another still works where that other key does the row's work too: WordStar's
  // Ctrl+H beside Backspace.
  const auto works = [&](const schemeKey& k) {
    return reaches(k.stroke, false) || (k.stroke.after == 0 && named(sentAs(k.stroke.press)));
  };
  schemeRow shown = row;
  shown.keys = {};
  shown.same = {};
  std::size_t nKeys = 0, nSame = 0;
  std::string lost;
  for (const schemeKey& k : row.keys) {
    if (!used(k)) continue;
    if (works(k)) {
      shown.keys[nKeys++] = k;
      continue;
    }
    if (!lost.empty()) lost += ", ";
    lost += keyName(k.stroke.press) + " as " + keyName(sentAs(k.stroke.press));
  }
  // Keys in brackets that do not arrive are left out without a word: the row's own keys do it.
  for (const schemeKey& k : row.same) {
    if (used(k) && works(k)) shown.same[nSame++] = k;
  }
  if (nKeys == 0 && !lost.empty()) {
    if (nSame > 0) {
      std::copy_n(shown.same.begin(), nSame, shown.keys.begin());
      shown.same = {};
      nSame = 0;
    } else {
      shown.keys = row.keys;  // nothing to press instead: the note says what comes
    }
  }
  std::string note = row.note;
  if (!lost.empty()) {
    if (!note.empty() || nSame > 0) note += "; ";
    note += "this terminal sends " + lost;
  }
  shown.note = note.c_str();
  return {row.heading, rowKeys(shown), rowWhat(shown)};
}

std::vector<keyRow> keyTable(KeyMode scheme, bool exact) {
  std::vector<keyRow> rows;
  for (const schemeRow& row : schemeRows(scheme))
    rows.push_back(shownRow(row, exact));
  return rows;
}

std::string keyboardTopic(KeyMode scheme, bool exact) {
  std::string text =
      scheme == KeysWordStar
          ? "WordStar keys, as the Kestrel Editor had them. Keys in brackets do the\n"
            "same. Options, Keys chooses the modern keys instead.\n"
          : "The modern keys. Keys in brackets do the same. Options, Keys chooses\n"
            "the WordStar keys of the Kestrel Editor instead.\n";
  text += exact ? "\n"
                  "This terminal sends Ctrl+Shift+letters, Ctrl+H, Ctrl+I, Ctrl+M,\n"
                  "Ctrl+Enter and Shift+Alt+Backspace as keys of their own.\n"
                : "\n"
                  "This terminal sends some keys as others: Ctrl+Shift+letters as\n"
                  "Ctrl+letters, Ctrl+H as Backspace, Ctrl+Enter as Enter. The keys\n"
                  "shown here and in the menus are those that reach the editor from it.\n"
                  "Terminals that speak the kitty keyboard protocol or xterm's\n"
                  "modifyOtherKeys send them apart: xterm, kitty, foot, WezTerm,\n"
                  "ghostty, recent alacritty, iTerm2, and tmux with extended keys.\n";
  for (const keyRow& row : keyTable(scheme, exact)) {
    if (!row.heading.empty()) {
      text += '\n';
      text += row.heading;
      text += '\n';
    }
    appendRow(text, row);
  }
  text += "\n    <Key Codes>    <Terminals>    <Getting Started>";
  return text;
}

}  // namespace editor
