// The help topics as data: the fixed texts, the two generated ones (the keys of a scheme, and the
// key codes), and what the viewer needs to find its way: names, links and the back list. Nothing
// here draws or reads the screen, so the viewer's rules are tested as plain values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/screen.h"

namespace editor {

enum KeyMode : std::uint8_t;  // editor/commands/keys.h

struct helpTopic {
  std::string_view name;
  std::string_view text;  // lines separated by line feeds, at most 71 code points each
};

// helpTopics: the fixed topics, in the order of the Help menu's tour: the menus, then their
// commands. Every link in them names a topic that topicText knows.
std::span<const helpTopic> helpTopics();

// topicName turns a menu item's or a dialog's label into the topic it is about: the first "&" is
// dropped, a trailing "..." too, and the empty name stands for "Getting Started".
std::string topicName(std::string_view name);

// topicText gives the title and the text of a topic: "Keyboard" for the given scheme and
// terminal (exact: it sends the keys that others send as other keys, screen::Caps::ExactKeys),
// "Key Codes", a fixed topic, or "Getting Started" for any name it does not know.
std::pair<std::string, std::string> topicText(std::string_view name, KeyMode scheme, bool exact);

// One row of the keyboard topic: a heading (empty on most rows), the keys, what they do.
struct keyRow {
  std::string heading;
  std::string keys;
  std::string what;
};

// keyTable writes a scheme's rows (editor/commands/keys.h) as the topic shows them to a terminal
// with exact keys or without.
std::vector<keyRow> keyTable(KeyMode scheme, bool exact);

// The keys column and the description of a scheme's row. Keys are joined by ", ", and strokes alike
// but for consecutive digits become a range ("Ctrl+K,0-3").
struct schemeRow;  // editor/commands/keys.h
std::string rowKeys(const schemeRow& row);
std::string rowWhat(const schemeRow& row);
// shownRow is a row as a session shows it. Without exact keys a key that arrives as another is
// left out, and a note says what the terminal sends instead; when no key of the row is left, the
// keys in brackets take the keys' place, or with none of those the keys stay beside the note.
keyRow shownRow(const schemeRow& row, bool exact);

// keyboardTopic lays the scheme's rows out as a topic for a terminal with exact keys or without:
// the keys in a column of 24, then what they do; a row too long for the help window goes on under
// its own description column.
std::string keyboardTopic(KeyMode scheme, bool exact);

// A link of the shown topic: "<" at index x0 of line y, ">" at x1 - 1. Indexes count code points.
struct helpLink {
  int y = 0;
  int x0 = 0;
  int x1 = 0;
  std::string name;

  friend bool operator==(const helpLink&, const helpLink&) = default;
};

// findLinks: every "<" with a ">" after it on the same line, in reading order.
std::vector<helpLink> findLinks(const std::vector<std::u32string>& lines);

// helpView is the viewer's state while it is open.
struct helpView {
  static constexpr std::size_t backLimit = 20;

  std::string title;
  std::vector<std::u32string> lines;
  int first = 0;                  // the first line shown
  int sel = -1;                   // the selected link, -1 for none
  std::vector<std::string> back;  // titles to go back to, oldest first
  KeyMode scheme{};               // the keys the keyboard topic describes
  bool exact = false;             // and whether the terminal sends them all as themselves

  // show puts a topic up from its first line, with its first link selected.
  void show(std::string_view name);
  const std::vector<helpLink>& links() const { return links_; }

  // key handles one event while h topic lines fit on the screen; the topic's first line is on
  // screen row 2, column 2. It returns false when the viewer is to close.
  bool key(const screen::Event& ev, int h);

 private:
  void follow(const std::string& name);
  void goBack();
  void scrollTo(int line, int h);
  std::vector<helpLink> links_;
};

}  // namespace editor
