// The dialog engine: drawing a dialog, its keys and its mouse, its modal loop, and the message
// boxes built on it.
#include <algorithm>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/ui/items.h"
#include "editor/ui/menu.h"

namespace editor {

using screen::Event;

namespace {

// Draws at most `cells` columns of text from (x, y): what does not fit in a field or a list is
// cut at its edge.
int putCut(Editor& e, int x, int y, std::u32string_view text, int cells, role r) {
  const int end = x + cells;
  for (char32_t c : text) {
    // A wide character that would cross the edge is left out whole, and the drawing stops there
    // even if a narrower one follows.
    if (x + runeWidth(c) > end) break;
    x = e.put(x, y, std::u32string_view(&c, 1), r);
  }
  return x;
}

int textLen(const item& it) {
  return static_cast<int>(it.text.size());
}

// caretTo puts a field's caret at the clicked column, counted in display columns from the first
// shown character, with nothing selected.
void caretTo(item& it, int dx) {
  it.selAll = false;
  it.cur = std::max(it.off, 0);
  for (int col = 0; it.cur < static_cast<int>(it.text.size());) {
    col += runeWidth(it.text[static_cast<std::size_t>(it.cur)]);
    // A click on either half of a wide character puts the caret before it: with a narrow, a wide
    // and a narrow character shown, dx 2 gives caret 1. A click beyond the text leaves the caret
    // at its end.
    if (col > dx) break;
    ++it.cur;
  }
}

}  // namespace

// Drawing, the cursor and the mouse all take the corner from here, so what is clicked is what was
// drawn. It depends on the present screen size and is worked out anew each time rather than kept.
std::pair<int, int> Editor::origin(const dialog& d) const {
  const int x0 = std::max((ui.cols - d.w) / 2, 0);
  int y0 = (ui.rows - d.h) / 2;
  // With 25 rows, a dialog 10 high starts at row 7; one 30 high would start at -2 and is put at
  // row 1, running off the bottom instead.
  if (y0 < 2) y0 = 1;  // the menu bar stays visible
  return {x0, y0};
}

void Editor::drawDialog(const dialog& d) {
  const auto [x0, y0] = origin(d);
  fill(x0, y0, d.w, d.h, U' ', roleDialog);
  box(x0, y0, d.w, d.h, d.title, roleDialog, roleDialog);
  const bool anyButton = std::any_of(d.items.begin(), d.items.end(),
                                     [](const auto& it) { return it->kind == kindButton; });
  // The line stands two rows above the button text: buttons() places its items at d.h - 3, which
  // draws their text on row d.h - 2.
  if (anyButton) divider(x0, y0 + d.h - 4, d.w, roleDialog);
  const bool onButton = d.focusOnButton();
  for (int k = 0; k < static_cast<int>(d.items.size()); ++k) {
    const item& it = *d.items[k];
    const bool focused = k == d.focus;
    const int X = x0 + it.x, Y = y0 + it.y;
    switch (it.kind) {
      case kindLabel:
        label(X + 1, Y + 1, it.label, roleDialog, roleDialogHot);
        break;
      case kindTextField: {
        box(X, Y, it.w + 2, 3, "", roleDialog, roleDialog);
        fill(X + 1, Y + 1, it.w, 1, U' ', roleField);
        const role r = it.selAll && focused && !it.text.empty() ? roleFieldSel : roleField;
        // The offset is clamped because substr throws when it starts beyond the end, and a caller
        // may have shortened the text without calling fitCaret.
        const int from = std::clamp(it.off, 0, textLen(it));
        putCut(*this, X + 1, Y + 1, std::u32string_view(it.text).substr(from, it.w), it.w, r);
        break;
      }
      case kindCheckBox:
        put(X + 1, Y + 1, it.checked ? U"[X] " : U"[ ] ", roleDialog);
        label(X + 5, Y + 1, it.label, roleDialog, roleDialogHot);
        break;
      case kindOptionGroup:
        for (int j = 0; j < static_cast<int>(it.options.size()); ++j) {
          put(X + 1, Y + 1 + j, j == it.choice ? U"(•) " : U"( ) ", roleDialog);
          label(X + 5, Y + 1 + j, it.options[j], roleDialog, roleDialogHot);
        }
        break;
      case kindListBox:
        box(X, Y, it.w + 2, it.h + 2, "", roleDialog, roleDialog);
        fill(X + 1, Y + 1, it.w, it.h, U' ', roleField);
        for (int j = 0; j < it.h; ++j) {
          const int e = it.ltop + j;
          if (e < 0) continue;
          // Rows beyond the last entry keep the blank field drawn by the fill above.
          if (e >= static_cast<int>(it.list.size())) break;
          const role r = e == it.pick && focused ? roleFieldSel : roleField;
          // The whole row is filled first, so that the bar of the picked entry spans the list and
          // not just the entry's text.
          fill(X + 1, Y + 1 + j, it.w, 1, U' ', r);
          putCut(*this, X + 1, Y + 1 + j, base::utf8::decode(it.list[e]), it.w, r);
        }
        break;
      case kindButton: {
        // While no button has the focus, the default one is drawn as if it had, since Enter would
        // choose it. Once a button is focused, Enter chooses that one and the default loses the
        // look.
        const role br = focused || (it.def && !onButton) ? roleButtonFocus : roleButton;
        int x = put(X + 1, Y + 1, U"< ", br);
        x = label(x, Y + 1, it.label, roleButton, roleDialogHot);
        put(x, Y + 1, U" >", br);
        break;
      }
    }
  }
  shadow(x0, y0, d.w, d.h);
}

// The places must match what drawDialog puts on the screen: the caret of a check box or an option
// stands on the mark between the brackets, one column right of the opening one.
caret Editor::dialogCursor(const dialog& d) const {
  // A focus outside the items, as in an empty dialog, gives the default caret, which is hidden.
  if (d.focus < 0 || d.focus >= static_cast<int>(d.items.size())) return {};
  const auto [x0, y0] = origin(d);
  const item& it = *d.items[d.focus];
  const int X = x0 + it.x, Y = y0 + it.y;
  switch (it.kind) {
    case kindTextField:
      return {X + 1 + caretCol(it), Y + 1, screen::CursorUnderline};
    case kindCheckBox:
      return {X + 2, Y + 1, screen::CursorUnderline};
    case kindOptionGroup:
      return {X + 2, Y + 1 + it.choice, screen::CursorUnderline};
    case kindListBox:
      return {X + 1, Y + 1 + it.pick - it.ltop, screen::CursorHidden};
    case kindButton:
      return {X + 3, Y + 1, screen::CursorHidden};
    case kindLabel:
      break;
  }
  return {};
}

namespace {

// pastKey brings back an earlier entry of a field (older: Up) or a later one, down to the text
// as typed. An entry that is what the field shows already is passed over, so that each key
// changes the text. The entry comes selected, as a field's text comes when a dialog opens.
void pastKey(item& it, bool older) {
  const int n = static_cast<int>(it.past.size());
  int k = it.pastAt;
  if (older) {
    k = k < 0 ? n - 1 : k - 1;
    // With entries "a", "b" and "b" typed, the first Up passes over the equal "b" and brings "a".
    while (k >= 0 && it.past[static_cast<std::size_t>(k)] == it.text)
      --k;
    // Nothing older is left, so the field keeps its text, caret and selection.
    if (k < 0) return;
    // Saved only on leaving the typed text; saving on a move between entries would overwrite it
    // with an entry, and Down could not bring it back.
    if (it.pastAt < 0) it.typed = it.text;
  } else {
    // The typed text is the newest of all, so Down has nowhere to go from it.
    if (k < 0) return;
    ++k;
    while (k < n && it.past[static_cast<std::size_t>(k)] == it.text)
      ++k;
    if (k >= n) k = -1;
  }
  it.pastAt = k;
  it.text = k < 0 ? it.typed : it.past[static_cast<std::size_t>(k)];
  // An entry may come from a field with a larger limit or none, so it is cut to this one's.
  if (it.maxLen > 0 && textLen(it) > it.maxLen) it.text.resize(static_cast<std::size_t>(it.maxLen));
  it.cur = textLen(it);
  it.selAll = true;
  fitCaret(it);
}

}  // namespace

// Keys that leave the switch by break end the selection and scroll the caret into view; those that
// return leave both alone, or, for Up and Down, have set them in pastKey.
void textKey(item& it, const Event& ev) {
  const int len = textLen(it);
  it.cur = std::clamp(it.cur, 0, len);
  // Deletes the selected text and says whether it did. For Backspace and Del that is the whole
  // effect of the key; typing and pasting go on to insert at the now empty start.
  auto emptyIfSelected = [&] {
    if (!it.selAll) return false;
    it.text.clear();
    it.cur = 0;
    return true;
  };
  switch (ev.Key) {
    case screen::KeyRune:
      if (ev.Mod & screen::ModCtrl) return;
      // Emptied before the limit is looked at: a full field whose text is selected must still take
      // the character that replaces it.
      emptyIfSelected();
      if (it.maxLen <= 0 || textLen(it) < it.maxLen) {
        // A surrogate stands for a stray byte of a file (base/utf8.h): no key may type one.
        const auto r = static_cast<char32_t>(ev.Rune);
        it.text.insert(it.text.begin() + it.cur,
                       r >= 0xD800 && r <= 0xDFFF ? base::utf8::Replacement : r);
        ++it.cur;
      }
      break;
    case screen::KeyPaste: {
      // A field holds one line: its first line goes in, as far as the field takes it.
      std::u32string line = base::utf8::decode(Editor::cleanText(ev.Text));
      // Without a line break find gives npos, and the minimum keeps the line at its full length.
      line.resize(std::min(line.find(U'\n'), line.size()));
      emptyIfSelected();
      if (it.maxLen > 0) {
        // With a limit of 8 and 6 characters present, 2 of the line go in. The maximum with 0
        // matters when the text is already over its limit: a negative room would turn into a huge
        // unsigned size.
        line.resize(std::min<std::size_t>(line.size(), std::max(it.maxLen - textLen(it), 0)));
      }
      it.text.insert(it.cur, line);
      it.cur += static_cast<int>(line.size());
      break;
    }
    case screen::KeyBackspace:
      if (!emptyIfSelected() && it.cur > 0) {
        it.text.erase(it.cur - 1, 1);
        --it.cur;
      }
      break;
    case screen::KeyDel:
      if (!emptyIfSelected() && it.cur < len) it.text.erase(it.cur, 1);
      break;
    case screen::KeyHome:
      it.cur = 0;
      break;
    case screen::KeyEnd:
      it.cur = len;
      break;
    case screen::KeyLeft:
      it.cur = std::max(it.cur - 1, 0);
      break;
    case screen::KeyRight:
      it.cur = std::min(it.cur + 1, len);
      break;
    case screen::KeyUp:
    case screen::KeyDown:
      // Returns at once, because the code after the switch would drop the selection pastKey has
      // just made.
      pastKey(it, ev.Key == screen::KeyUp);
      return;
    default:
      return;
  }
  it.selAll = false;
  fitCaret(it);
}

void listKey(item& it, const Event& ev) {
  const int n = static_cast<int>(it.list.size());
  // The clamps below need at least one entry, as their upper bound is n - 1.
  if (n == 0) return;
  const int old = it.pick;
  int pick = std::clamp(it.pick, 0, n - 1);
  switch (ev.Key) {
    case screen::KeyRune: {
      const char32_t want = lowerRune(static_cast<char32_t>(ev.Rune));
      // The search starts after the picked entry and comes to it last, so pressing a letter again
      // goes round the entries that start with it: with 4 entries and 2 picked, the order is 3, 0,
      // 1, 2.
      for (int k = 1; k <= n; ++k) {
        const int e = (pick + k) % n;
        const std::u32string s = base::utf8::decode(it.list[e]);
        if (!s.empty() && lowerRune(s[0]) == want) {
          pick = e;
          break;
        }
      }
      break;
    }
    case screen::KeyUp:
      --pick;
      break;
    case screen::KeyDown:
      ++pick;
      break;
    case screen::KeyHome:
      pick = 0;
      break;
    case screen::KeyEnd:
      pick = n - 1;
      break;
    case screen::KeyPgUp:
      // This may leave the list; the clamp after the switch brings it back, so PgUp from entry 3
      // with 5 rows gives -2, then 0.
      pick -= it.h;
      break;
    case screen::KeyPgDn:
      pick += it.h;
      break;
    default:
      break;
  }
  it.pick = std::clamp(pick, 0, n - 1);
  if (it.ltop > it.pick) it.ltop = it.pick;
  // The list scrolls just far enough to show the pick: entry 12 in a list of 10 rows makes entry 3
  // the top one.
  if (it.pick >= it.ltop + it.h) it.ltop = it.pick - it.h + 1;
  it.ltop = std::max(it.ltop, 0);
  // Called last, when pick and ltop are both settled, so the callback sees the list in its new
  // state. A key that changes nothing, such as Up on the first entry, does not call it.
  if (it.pick != old && it.onPick) it.onPick();
}

// The second value says whether the dialog is to close with the first as its answer; {} keeps it
// open. Hot letters are tried first, then the keys common to the dialog, and what is left goes to
// the focused control.
std::pair<answer, bool> Editor::dialogKey(dialog& d, const Event& in) {
  const int n = static_cast<int>(d.items.size());
  item* f = d.focus >= 0 && d.focus < n ? d.items[d.focus].get() : nullptr;
  Event ev = in;
  // On a control that takes no text, a plain letter works as its Alt form.
  if (f && ev.Key == screen::KeyRune && ev.Mod == 0 && ev.Rune != ' ' &&
      (f->kind == kindButton || f->kind == kindCheckBox || f->kind == kindOptionGroup)) {
    ev.Mod = screen::ModAlt;
  }
  if (ev.Key == screen::KeyRune && (ev.Mod & screen::ModAlt) && !(ev.Mod & screen::ModCtrl)) {
    const char32_t c = lowerRune(static_cast<char32_t>(ev.Rune));
    for (int k = 0; k < n; ++k) {
      item& it = *d.items[k];
      if (!it.hasHot(c)) continue;
      if (!it.focusable()) {
        // A label cannot take the focus, so its letter hands it to the next item that can, such as
        // the field the label stands before. If none follows, the focus stays.
        for (int j = k + 1; j < n; ++j) {
          if (d.items[j]->focusable()) {
            d.focus = j;
            break;
          }
        }
        return {};
      }
      d.focus = k;
      // The letter acts as well as moving the focus: it toggles a check box, picks an option and
      // presses a button.
      if (it.kind == kindCheckBox) it.checked = !it.checked;
      if (it.kind == kindOptionGroup) {
        for (int j = 0; j < static_cast<int>(it.options.size()); ++j) {
          if (hotOf(it.options[j]) == c) it.choice = j;
        }
      }
      if (it.kind == kindButton) return {it.says, true};
      return {};
    }
    // A letter that no item claims ends here, so an Alt letter is never typed into a text field.
    return {};
  }
  switch (ev.Key) {
    case screen::KeyEnter: {
      // The order decides what Enter means: the control's own handler, then a focused button, then
      // the first default button, and a plain ok when the dialog has none.
      if (f && f->onEnter && f->onEnter()) return {};
      if (f && f->kind == kindButton) return {f->says, true};
      for (const auto& it : d.items) {
        if (it->def) return {it->says, true};
      }
      return {answer::ok, true};
    }
    case screen::KeyTab:
      d.move(ev.Mod & screen::ModShift ? -1 : 1);
      return {};
    case screen::KeyEsc:
      return {answer::cancel, true};
    case screen::KeyF1:
      // F1 shows the topic while the dialog stays open; a Help button instead closes it with
      // answer::help, and ask opens it again.
      helpFor(d.help);
      return {};
    default:
      break;
  }
  if (!f) return {};
  const bool back = ev.Key == screen::KeyUp || ev.Key == screen::KeyLeft;
  const bool on = ev.Key == screen::KeyDown || ev.Key == screen::KeyRight;
  switch (f->kind) {
    case kindTextField:
      textKey(*f, ev);
      break;
    case kindCheckBox:
      if (ev.Key == screen::KeyRune && ev.Rune == ' ') f->checked = !f->checked;
      break;
    case kindOptionGroup:
      if (const int m = static_cast<int>(f->options.size()); m > 0 && (back || on)) {
        // Wraps both ways: with 3 options, back from 0 gives -1, then 2.
        f->choice = ((f->choice + (back ? -1 : 1)) % m + m) % m;
      }
      break;
    case kindListBox:
      listKey(*f, ev);
      break;
    case kindButton:
      if (ev.Key == screen::KeyRune && ev.Rune == ' ') return {f->says, true};
      // From a button the arrows walk over all focusable items as Tab does, not only along the row
      // of buttons.
      if (back || on) d.move(back ? -1 : 1);
      break;
    case kindLabel:
      break;
  }
  return {};
}

std::pair<answer, base::Status> Editor::runDialog(dialog& d) {
  // Without a screen nobody can answer: the dialog is cancelled.
  if (!scr) return {answer::cancel, base::ok};
  if (d.ref.empty()) d.ref = defaultDialogRef;
  const int n = static_cast<int>(d.items.size());
  if (d.focus < 0 || d.focus >= n) d.focus = 0;
  // Moves the starting focus off labels: a message box begins with its text lines, so this takes
  // it to the first button. The count bounds the walk when every item is a label.
  for (int i = 0; i < n && !d.items[d.focus]->focusable(); ++i)
    d.focus = (d.focus + 1) % n;
  for (;;) {
    // Each pass draws the editor and then the dialog over it, so whatever the last key, a help
    // screen or a new size left behind is replaced.
    draw();
    drawDialog(d);
    drawRef(d.ref, false);
    const caret c = dialogCursor(d);
    scr->ShowCursor(c.x, c.y, c.shape);
    // A failure comes with answer::cancel, so a caller that reads only the answer does nothing
    // further.
    if (auto st = scr->Flush(); !st) return {answer::cancel, st};
    // Events held back during long work are taken first, so keys typed then can answer this
    // dialog.
    auto ev = poll();
    if (!ev) return {answer::cancel, std::unexpected(ev.error())};
    if (ev->Resize) continue;
    std::pair<answer, bool> r;
    if (ev->Key == screen::KeyMouse) {
      r = dialogMouse(d, *ev);
    } else {
      r = dialogKey(d, altLetter(*ev, d.hotkeys()));
    }
    if (r.second) return {r.first, base::ok};
  }
}

answer Editor::ask(dialog& d) {
  for (;;) {
    const auto [said, err] = runDialog(d);
    // A failed screen is answered with cancel, which ends this loop too. After Help the same
    // record runs again, with the focus and the entries as the user left them.
    if (said != answer::help) return said;
    helpFor(d.help);
  }
}

// Needs the dialog's final width and height, since it centres the row and places it from the
// bottom.
void Editor::buttons(dialog& d, const std::vector<button>& row) {
  int total = 0;
  for (const button& l : row)
    total += labelWidth(l.label) + 7;
  int x = (d.w - total + 1) / 2;
  bool first = true;
  for (const button& l : row) {
    item b;
    b.kind = kindButton;
    b.x = x;
    b.y = d.h - 3;
    b.label = l.label;
    b.says = l.says;
    // The first button of the row is the default, so the order of the row decides what Enter
    // answers when no button is focused.
    b.def = first;
    b.cancel = l.says == answer::cancel;
    d.add(std::move(b));
    x += labelWidth(l.label) + 7;
    first = false;
  }
}

answer Editor::msgBox(const std::string& title, const std::vector<std::string>& lines,
                      const std::vector<button>& row) {
  // Sized and centred by display columns: a wide character takes two.
  auto count = [](std::string_view s) {
    int w = 0;
    for (char32_t r : base::utf8::decode(s))
      w += runeWidth(r);
    return w;
  };
  int total = 0;
  for (const button& l : row)
    total += labelWidth(l.label) + 7;
  int w = std::max(count(title) + 6, total + 4);
  for (const std::string& l : lines)
    w = std::max(w, count(l) + 6);
  // The six extra rows are the two borders, a blank row above the text, the dividing line, a blank
  // row and the buttons.
  dialog d = dialogBox(title, w, static_cast<int>(lines.size()) + 6);
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    item l;
    l.kind = kindLabel;
    l.y = i + 1;
    // Label text is drawn one column right of its item, which the 2 makes up for: a line of 10 in
    // a box of 20 gets x 4 and fills columns 5 to 14.
    l.x = (w - count(lines[i]) - 2) / 2;
    // Doubled, every "&" shows as written and marks no hot letter.
    for (char c : lines[i]) {
      l.label.push_back(c);
      if (c == '&') l.label.push_back('&');
    }
    d.add(std::move(l));
  }
  buttons(d, row);
  return runDialog(d).first;
}

void Editor::errBox(const std::string& text) {
  msgBox("", {text}, {okButton, helpButton});
}

answer Editor::ask(const std::vector<std::string>& lines, choices offered) {
  // Indexed by the value of `offered`, so the rows must stand in the order of the enumerators of
  // choices.
  static const std::vector<button> rows[] = {
      {yesButton, noButton},
      {yesButton, noButton, cancelButton},
      {yesButton, noButton, cancelButton, helpButton},
  };
  return msgBox("", lines, rows[static_cast<int>(offered)]);
}

void Editor::tell(const std::string& text) {
  errBox(text);
}

void Editor::middleInField(dialog& d, const Event& ev) {
  if (!opts.Clipboard) return;
  const auto [x0, y0] = origin(d);
  for (int k = 0; k < static_cast<int>(d.items.size()); ++k) {
    item& it = *d.items[k];
    const int dy = static_cast<int>(ev.Y) - y0 - it.y;
    const int dx = static_cast<int>(ev.X) - x0 - it.x - 1;
    // Only the text row inside the frame counts, not the frame itself; a click elsewhere pastes
    // nothing.
    if (it.kind != kindTextField || dy != 1 || dx < 0 || dx >= it.w) continue;
    // The X primary selection goes in at the pointer as a paste would; without one, nothing.
    auto got = opts.Clipboard->GetPrimary();
    if (!got || got->empty()) return;
    d.focus = k;
    // Besides placing the caret this ends the selection; otherwise the paste would replace the
    // field's whole text instead of going in at the pointer.
    caretTo(it, dx);
    Event paste;
    paste.Key = screen::KeyPaste;
    paste.Text = std::move(*got);
    textKey(it, paste);
    return;
  }
}

std::pair<answer, bool> Editor::dialogMouse(dialog& d, const Event& ev) {
  const int n = static_cast<int>(d.items.size());
  if (ev.Mouse == screen::MouseWheelUp || ev.Mouse == screen::MouseWheelDown) {
    // The wheel moves the focused list wherever the pointer is. It goes through listKey as Up or
    // Down, so scrolling and onPick work as they do for the keys.
    if (d.focus >= 0 && d.focus < n && d.items[d.focus]->kind == kindListBox) {
      Event k;
      k.Key = ev.Mouse == screen::MouseWheelUp ? screen::KeyUp : screen::KeyDown;
      listKey(*d.items[d.focus], k);
    }
    return {};
  }
  if (ev.Mouse == screen::MouseMiddle) {
    middleInField(d, ev);
    return {};
  }
  if (ev.Mouse != screen::MousePress) return {};
  const auto [x0, y0] = origin(d);
  for (int k = 0; k < n; ++k) {
    item& it = *d.items[k];
    // (dx, dy) = (0, 1) is the item's first cell of text, right of and below its corner.
    const int dy = static_cast<int>(ev.Y) - y0 - it.y;
    const int dx = static_cast<int>(ev.X) - x0 - it.x - 1;
    switch (it.kind) {
      case kindTextField:
        // Here continue leaves the switch and tries the next item, so a click that misses one
        // control can still hit a later one.
        if (dy != 1 || dx < 0 || dx >= it.w) continue;
        d.focus = k;
        caretTo(it, dx);
        return {};
      case kindCheckBox:
        // The four extra columns are the "[X] " before the label, so the mark can be clicked as
        // well as the words. Options and buttons count their brackets the same way.
        if (dy != 1 || dx < 0 || dx >= labelWidth(it.label) + 4) continue;
        d.focus = k;
        it.checked = !it.checked;
        return {};
      case kindOptionGroup: {
        const int o = dy - 1;
        if (o < 0 || o >= static_cast<int>(it.options.size())) continue;
        if (dx < 0 || dx >= labelWidth(it.options[o]) + 4) continue;
        d.focus = k;
        it.choice = o;
        return {};
      }
      case kindListBox: {
        const int r = dy - 1;
        const int e = it.ltop + r;
        if (r < 0 || r >= it.h || dx < 0 || dx >= it.w) continue;
        // A click on an empty row below the last entry picks nothing and leaves the focus alone.
        if (e < 0 || e >= static_cast<int>(it.list.size())) continue;
        d.focus = k;
        const bool changed = it.pick != e;
        it.pick = e;
        // The new pick is stored first for the callback to read; clicking the entry already picked
        // only moves the focus.
        if (changed && it.onPick) it.onPick();
        return {};
      }
      case kindButton:
        if (dy != 1 || dx < 0 || dx >= labelWidth(it.label) + 4) continue;
        d.focus = k;
        // The press itself answers; no release over the button is waited for.
        return {it.says, true};
      case kindLabel:
        continue;
    }
  }
  return {};
}

}  // namespace editor
