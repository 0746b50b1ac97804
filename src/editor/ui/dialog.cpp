// The small operations on dialog records, and the hot-letter convention shared with the menus.
#include "editor/ui/dialog.h"

#include <algorithm>

#include "base/unicode.h"
#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"

namespace editor {

char32_t lowerRune(char32_t r) {
  return base::unicode::toLowerSimple(r);
}

namespace {

// Walks a label's shown characters, telling which of them are hot.
template <class F>
void eachShown(std::string_view label, F&& f) {
  const std::u32string s = base::utf8::decode(label);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A "&" that ends the label has nothing to mark and is shown as itself: "A&&B&" gives A, &, B,
    // &, none of them hot.
    if (s[i] == U'&' && i + 1 < s.size()) {
      ++i;
      f(s[i], s[i] != U'&');
      continue;
    }
    f(s[i], false);
  }
}

}  // namespace

char32_t hotOf(std::string_view label) {
  char32_t hot = 0;
  eachShown(label, [&](char32_t r, bool isHot) {
    if (isHot && hot == 0) hot = lowerRune(r);
  });
  return hot;
}

std::u32string labelText(std::string_view label) {
  std::u32string out;
  eachShown(label, [&](char32_t r, bool) { out.push_back(r); });
  return out;
}

int labelWidth(std::string_view label) {
  return static_cast<int>(labelText(label).size());
}

// Returns the column after the last character drawn, so that a caller can go on from there, as the
// button drawing does with its closing " >".
int Editor::label(int x, int y, std::string_view text, role normal, role hot) {
  eachShown(text, [&](char32_t r, bool isHot) {
    x = put(x, y, std::u32string_view(&r, 1), isHot ? hot : normal);
  });
  return x;
}

std::string item::Text() const {
  return base::utf8::encodeRaw(text);
}

std::u32string item::hots() const {
  std::u32string out;
  if (kind == kindOptionGroup) {
    for (const std::string& o : options) {
      // An option without a mark adds nothing, so a position in the result is no index into
      // options.
      if (char32_t h = hotOf(o)) out.push_back(h);
    }
  } else if (char32_t h = hotOf(label)) {
    out.push_back(h);
  }
  return out;
}

bool item::hasHot(char32_t letter) const {
  // Zero is what hotOf gives for a label without a mark, so it matches nothing. The letter must
  // come lower-cased, as hotOf stores its own.
  return letter != 0 && hots().find(letter) != std::u32string::npos;
}

bool dialog::focusOnButton() const {
  return focus >= 0 && focus < static_cast<int>(items.size()) && items[focus]->kind == kindButton;
}

std::u32string dialog::hotkeys() const {
  std::u32string out;
  for (const auto& it : items)
    out += it->hots();
  return out;
}

item& dialog::add(item it) {
  // Each item has its own allocation, so the reference returned here stays valid when later calls
  // make the vector grow.
  items.push_back(std::make_shared<item>(std::move(it)));
  return *items.back();
}

item* dialog::byID(const std::string& id) const {
  for (const auto& it : items) {
    if (it->id == id) return it.get();
  }
  return nullptr;
}

int caretCol(const item& it) {
  int w = 0;
  for (int i = std::max(it.off, 0); i < it.cur && i < static_cast<int>(it.text.size()); ++i)
    w += runeWidth(it.text[static_cast<std::size_t>(i)]);
  return w;
}

void fitCaret(item& it) {
  // The caret is put in range first because the scroll offset is then held to it.
  it.cur = std::clamp(it.cur, 0, static_cast<int>(it.text.size()));
  it.off = std::clamp(it.off, 0, it.cur);
  if (it.w <= 0) return;
  // With w 10 and the caret after ten narrow characters, column 10 is outside, so off becomes 1
  // and the caret stands in column 9.
  while (it.off < it.cur && caretCol(it) >= it.w)
    ++it.off;
}

void dialog::move(int dir) {
  const int n = static_cast<int>(items.size());
  if (n == 0) return;
  const int step = dir < 0 ? -1 : 1;
  int f = focus;
  // At most n steps, which end on the item the walk began at; when nothing can take the focus, it
  // stays where it was.
  for (int i = 0; i < n; ++i) {
    // The second remainder keeps a step back from going negative: of 3 items, 0 - 1 gives -1, then
    // 2.
    f = ((f + step) % n + n) % n;
    if (!items[f]->focusable()) continue;
    focus = f;
    item& it = *items[f];
    if (it.kind == kindTextField) {
      it.selAll = true;
      it.cur = static_cast<int>(it.text.size());
      fitCaret(it);  // the caret, now at the end, inside the visible part of the field
    }
    return;
  }
}

}  // namespace editor
