// Makers for the items that dialogs are built from, so that a dialog's layout reads as a table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editor/ui/dialog.h"

namespace editor {

// A dialog whose help topic is its title.
inline dialog dialogBox(std::string title, int w, int h) {
  dialog d;
  d.help = title;
  d.title = std::move(title);
  d.w = w;
  d.h = h;
  return d;
}

inline item labelItem(int x, int y, std::string text) {
  item it;
  it.kind = kindLabel;
  it.x = x;
  it.y = y;
  it.label = std::move(text);
  return it;
}

// A text field opens with its whole text selected and the caret at its end, so that typing
// replaces what it offers.
inline item fieldItem(int x, int y, int w, int maxLen, std::string id, std::u32string text) {
  item it;
  it.kind = kindTextField;
  it.x = x;
  it.y = y;
  it.w = w;
  it.maxLen = maxLen;
  it.id = std::move(id);
  it.text = std::move(text);
  it.cur = static_cast<int>(it.text.size());
  it.selAll = true;
  fitCaret(it);  // a text longer than the field opens scrolled to the caret at its end
  return it;
}

inline item checkItem(int x, int y, std::string label, std::string id, bool checked) {
  item it;
  it.kind = kindCheckBox;
  it.x = x;
  it.y = y;
  it.label = std::move(label);
  it.id = std::move(id);
  it.checked = checked;
  return it;
}

inline item optionsItem(int x, int y, std::string id, std::vector<std::string> options,
                        int choice) {
  item it;
  it.kind = kindOptionGroup;
  it.x = x;
  it.y = y;
  it.id = std::move(id);
  it.options = std::move(options);
  it.choice = choice;
  return it;
}

}  // namespace editor
