// The records of dialogs: a dialog is built by its caller, usually as a local; the engine changes
// only `focus`, `ref` and the items.
//
// Hot letters: in a label "&" marks the following character as a hot letter and is not shown;
// "&&" shows one "&" and marks nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/prompter.h"
#include "screen/screen.h"

namespace editor {

// A button as a dialog asks for it: its label, and what choosing it answers.
struct button {
  const char* label;
  answer says;
};
inline constexpr button okButton{"OK", answer::ok};
inline constexpr button cancelButton{"Cancel", answer::cancel};
inline constexpr button helpButton{"&Help", answer::help};
inline constexpr button yesButton{"&Yes", answer::yes};
inline constexpr button noButton{"&No", answer::no};

enum itemKind : std::uint8_t {
  kindLabel = 0,  // static text; its hot letter moves the focus to the next focusable item
  kindTextField = 1,
  kindCheckBox = 2,
  kindOptionGroup = 3,
  kindListBox = 4,
  kindButton = 5,
};

// item is one control; fields that a kind does not use stay zero. For a text field and a list box
// (x, y) is the corner of the control's own frame; for the other kinds the text starts at
// (x+1, y+1). Positions are relative to the dialog's top-left corner.
struct item {
  itemKind kind = kindLabel;
  int x = 0, y = 0;
  int w = 0, h = 0;
  std::string label;
  std::string id;
  std::u32string text;  // a text field's contents
  int cur = 0;          // caret, 0..text.size()
  int off = 0;          // first code point shown
  bool selAll = false;  // the whole text is selected; the next typed character replaces it
  int maxLen = 0;       // <= 0: no limit
  bool checked = false;
  std::vector<std::string> options;
  int choice = 0;
  std::vector<std::string> list;
  int pick = 0;
  int ltop = 0;
  answer says = answer::none;  // a button's
  bool def = false;
  bool cancel = false;
  // A text field's earlier entries, oldest first, which Up and Down bring back; pastAt is the
  // one shown, or -1 for the text as typed, which `typed` keeps meanwhile.
  std::vector<std::u32string> past;
  int pastAt = -1;
  std::u32string typed;
  std::function<void()> onPick;
  std::function<bool()> onEnter;  // true: the key was consumed and the dialog stays open

  bool focusable() const { return kind != kindLabel; }
  // The field's text as raw UTF-8 (base/utf8.h): the stray bytes of a text taken from the
  // document stay themselves.
  std::string Text() const;
  bool hasHot(char32_t letter) const;
  // One letter per option that has one for an option group; the label's letter, or none, for
  // the other kinds.
  std::u32string hots() const;
};

struct dialog {
  std::string title;
  int w = 0, h = 0;
  std::vector<std::shared_ptr<item>> items;
  int focus = 0;
  std::string ref;   // status-line hint; empty means the default one
  std::string help;  // the help topic F1 opens

  bool focusOnButton() const;
  std::u32string hotkeys() const;  // every item's hot letters, in item order
  item& add(item it);
  item* byID(const std::string& id) const;
  // Steps the focus one item forward (dir > 0) or back, wrapping round, until it reaches a
  // focusable item. A text field reached this way is selected whole with the caret at its end,
  // so that typing replaces it.
  void move(int dir);
};

// Where a dialog puts the terminal cursor.
// fitCaret scrolls a text field so that its caret stands inside it. Scrolling and the caret's
// place count display columns: a wide character takes two.
void fitCaret(item& it);
// caretCol is the caret's column inside a text field, from its first shown character.
int caretCol(const item& it);

struct caret {
  int x = 0, y = 0;
  screen::Cursor shape = screen::CursorHidden;
};

// The status-line hint of a dialog whose `ref` is empty.
inline constexpr std::string_view defaultDialogRef =
    "F1=Help  Enter=Execute  Esc=Cancel  Tab=Next Field  Arrow=Next Item";

// hotOf: the lower-cased character marked by the first lone "&", or 0 when there is none.
char32_t hotOf(std::string_view label);
// labelText: the label as it is shown, without its marks.
std::u32string labelText(std::string_view label);
// labelWidth: the cells the label takes when shown, one per code point.
int labelWidth(std::string_view label);
// lowerRune: the lower-case form of a letter; hot letters and list searches compare with it.
char32_t lowerRune(char32_t r);

// The keys of a focused text field and of a focused list box; neither needs the rest of the
// dialog.
void textKey(item& it, const screen::Event& ev);
void listKey(item& it, const screen::Event& ev);

}  // namespace editor
