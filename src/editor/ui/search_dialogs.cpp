// The Find, Replace and Go To Line dialogs, and Replace's question at each match.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/decimal.h"
#include "base/utf8.h"
#include "editor/core/search.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/ui/items.h"

namespace editor {

namespace {

// The same limit is handed to both text fields and used by fieldText to cut what is offered in
// them, so a field never opens with more text than it was given room for.
constexpr int searchTextMax = 127;

std::u32string fieldText(std::string_view utf8) {
  std::u32string t = base::utf8::decodeRaw(utf8);
  if (t.size() > searchTextMax) t.resize(searchTextMax);
  return t;
}

// A field's earlier entries as the field holds them.
std::vector<std::u32string> pastOf(const std::vector<std::string>& past) {
  std::vector<std::u32string> out;
  for (const std::string& p : past)
    out.push_back(fieldText(p));
  return out;
}

}  // namespace

void Editor::searchError(const base::Error& e) {
  // A pattern's error says where it is, then what: two lines, so that the box fits the screen.
  const std::size_t colon = e.text.find(": ");
  if (colon == std::string::npos) {
    errBox(e.text);
    return;
  }
  msgBox("", {e.text.substr(0, colon + 1), e.text.substr(colon + 2)}, {okButton, helpButton});
}

dialog Editor::searchBox(const std::string& title, bool withReplace) const {
  dialog d = dialogBox(title, 64, withReplace ? 14 : 11);
  const int r = withReplace ? 6 : 3;
  std::string offer = wordAt(doc, view);
  if (offer.empty()) offer = find.what;
  // The fields' frames stand one column left of them, clear of the longer label.
  d.add(labelItem(1, 1, "Find &What:"));
  d.add(fieldItem(16, 1, 44, searchTextMax, "what", fieldText(offer))).past = pastOf(find.pastWhat);
  if (withReplace) {
    d.add(labelItem(1, 4, "Re&place With:"));
    d.add(fieldItem(16, 4, 44, searchTextMax, "to", fieldText(find.to))).past = pastOf(find.pastTo);
  }
  d.add(checkItem(2, r, "Match &Upper/Lowercase", "case", find.matchCase));
  d.add(checkItem(34, r, "W&hole Word", "whole", find.wholeWord));
  d.add(checkItem(2, r + 1, "&Regular expression", "regex", find.regex));
  return d;
}

void Editor::takeOptions(const dialog& d) {
  find.what = d.byID("what")->Text();
  if (const item* to = d.byID("to")) find.to = to->Text();
  find.matchCase = d.byID("case")->checked;
  find.wholeWord = d.byID("whole")->checked;
  find.regex = d.byID("regex")->checked;
  find.used = true;
  remember(find.pastWhat, find.what);
  if (d.byID("to")) remember(find.pastTo, find.to);
}

bool Editor::checkedOptions(dialog& d) {
  findState f = find;
  f.what = d.byID("what")->Text();
  // Find has no replacement to hold to the pattern's groups.
  const item* to = d.byID("to");
  f.to = to ? to->Text() : std::string();
  f.matchCase = d.byID("case")->checked;
  f.wholeWord = d.byID("whole")->checked;
  f.regex = d.byID("regex")->checked;
  std::size_t at = SIZE_MAX;
  if (auto st = checkFind(f, &at); !st) {
    searchError(st.error());
    // Back in the dialog the caret stands where the error is, in the field that has it.
    const bool inPattern = at != SIZE_MAX;
    for (int k = 0; k < static_cast<int>(d.items.size()); ++k) {
      item& it = *d.items[static_cast<std::size_t>(k)];
      if (it.id != (inPattern || !d.byID("to") ? "what" : "to")) continue;
      d.focus = k;
      it.selAll = !inPattern;
      it.cur = inPattern ? static_cast<int>(std::min(at, it.text.size()))
                         : static_cast<int>(it.text.size());
      fitCaret(it);
    }
    return false;
  }
  takeOptions(d);
  return true;
}

void Editor::findDialog() {
  dialog d = searchBox("Find", false);
  buttons(d, {okButton, cancelButton, helpButton});
  for (;;) {
    if (ask(d) != answer::ok) return;
    if (d.byID("what")->text.empty()) return;
    if (checkedOptions(d)) break;
  }
  findNext();
}

void Editor::replaceDialog() {
  dialog d = searchBox("Replace", true);
  buttons(d, {{"Find and &Verify", answer::findAndVerify},
              {"Replace &All", answer::replaceAll},
              cancelButton,
              helpButton});
  answer said = answer::none;
  for (;;) {
    said = ask(d);
    if (said != answer::findAndVerify && said != answer::replaceAll) return;
    if (d.byID("what")->text.empty()) return;
    if (checkedOptions(d)) break;
  }
  if (said == answer::replaceAll) {
    bool stopped = false;
    const auto count = changeAll(&stopped);
    if (!count) {
      searchError(count.error());
      return;
    }
    // A run stopped with Esc has said on the status line how far it got.
    if (stopped) return;
    if (*count == 0) {
      errBox("Match not found");
    } else {
      errBox(*count == 1 ? "Replaced 1 occurrence"
                         : "Replaced " + std::to_string(*count) + " occurrences");
    }
  } else {
    verify();
  }
}

void Editor::verify() {
  auto first = search(doc, view, find, false);
  if (!first) {
    searchError(first.error());
    return;
  }
  if (!first->found) {
    errBox("Match not found");
    return;
  }
  matchPos h = *first;
  int l0 = h.line, i0 = h.index;
  bool wrapped = false;
  for (;;) {
    const int l = h.line, i = h.index;
    selectMatch(view, doc, h);
    dialog q;
    q.title = "Replace";
    q.w = 53;  // the four buttons and their margins
    q.h = 6;
    q.help = "Replace";
    q.ref = "F1=Help  Enter=Execute  Esc=Cancel  Tab=Next Field";
    buttons(q, {{"&Replace", answer::replace}, {"&Skip", answer::skip}, cancelButton, helpButton});
    const auto [said, err] = runDialog(q);
    if (said == answer::help) {
      helpFor("Replace");
      continue;
    }
    if (said == answer::replace) {
      const Line old = doc.line(l);
      const std::u32string to = replacementFor(find, old, h);
      const int toLen = static_cast<int>(to.size());
      const Line now = Line::concat({old.slice(0, static_cast<std::size_t>(i)), Line(to),
                                     old.slice(static_cast<std::size_t>(i + h.length))});
      doc.setLine(l, now);
      view.place(indexCol(now, i + toLen, view.tabStop), l);
      // The starting point stays on the same text when the line shifts under it.
      if (l == l0 && i < i0) i0 += toLen - h.length;
    } else if (said != answer::skip) {
      view.unselect();
      return;
    }
    // An empty match selects nothing, so it is passed over by hand, lest it be found again.
    const auto next = search(doc, view, find, h.length == 0);
    if (!next) {
      view.unselect();
      searchError(next.error());
      return;
    }
    if (!next->found) break;
    if (next->line < l || (next->line == l && next->index <= i)) wrapped = true;
    if (wrapped && (next->line > l0 || (next->line == l0 && next->index >= i0))) break;
    h = *next;
  }
  view.unselect();
  errBox("Change complete");
}

namespace {

// A line or column number as typed: white space around it forgiven, and a run of digits too long
// for any number read as the largest, which is past every end.
std::optional<std::int64_t> placeNumber(std::string_view s) {
  s = base::trimSpace(s);
  if (const auto n = base::parseDecimal(s)) return n;
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return std::numeric_limits<std::int64_t>::max();
}

}  // namespace

void Editor::gotoDialog() {
  dialog d = dialogBox("Go To Line", 40, 9);
  d.add(labelItem(1, 1, "&Line number:"));
  // Room for a line and a column, "4000:5", as compilers and grep write places.
  d.add(fieldItem(16, 1, 20, 21, "line", base::utf8::decode(std::to_string(view.cy + 1))));
  buttons(d, {okButton, cancelButton, helpButton});
  for (;;) {
    if (ask(d) != answer::ok) return;
    const std::string typed = d.byID("line")->Text();
    const std::size_t sep = typed.find_first_of(":,");
    const auto n = placeNumber(std::string_view(typed).substr(0, sep));
    const int lines = doc.lines();
    if (!n || *n < 1) {
      errBox("Line number must be from 1 to " + std::to_string(lines));
      continue;
    }
    std::int64_t col = 1;
    if (sep != std::string::npos) {
      const auto c = placeNumber(std::string_view(typed).substr(sep + 1));
      if (!c || *c < 1) {
        errBox("Column number must be 1 or more");
        continue;
      }
      col = *c;
    }
    // Past the end means the last line, and the end of the line, as +LINE:COLUMN does.
    const int y = static_cast<int>(std::min<std::int64_t>(*n, lines) - 1);
    const int end = lineWidth(doc.line(y), view.tabStop);
    view.jump(doc, static_cast<int>(std::min<std::int64_t>(col - 1, end)), y, false);
    return;
  }
}

}  // namespace editor
