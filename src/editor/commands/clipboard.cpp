// The editor's clipboard and the computer's. Cut and Copy fill `clip`; the event loop writes it out
// once after the event (flushClip). Paste prefers what another program put on the computer's
// clipboard, and otherwise pastes `clip`, which remembers whether it holds whole lines.
//
// A copy or a paste of a very large text needs room for it several times over: as characters, as
// UTF-8 for the computer's clipboard, as the lines it becomes. When memory runs out the standard
// library throws std::bad_alloc. These commands catch it where nothing has changed yet, or where
// the document can be put back as it was, and say so: the editor goes on, with every unsaved
// change, rather than end on an uncaught exception.
#include <new>

#include "base/utf8.h"
#include "editor/editor.h"

namespace editor {

namespace {

// The most text Paste takes from the computer's clipboard.
constexpr std::size_t clipLimit = 0x100000;

// sameText: the UTF-8 text holds exactly these characters, as the computer's clipboard was given
// them (a stray byte went there as U+FFFD); neither is copied to compare them, since either may be
// large.
bool sameText(std::string_view text, std::u32string_view runes) {
  std::size_t i = 0, k = 0;
  for (; i < text.size() && k < runes.size(); ++k) {
    const auto d = base::utf8::decodeOne(text, i);
    const char32_t want = base::utf8::isStray(runes[k]) ? base::utf8::Replacement : runes[k];
    if (!d.ok || d.r != want) return false;
    i += d.len;
  }
  return i == text.size() && k == runes.size();
}

// takeSelection puts the selected text in the clipboard; false, with the reason on the status
// line and the clipboard as it was, when there is no memory for it.
bool takeSelection(Editor& e, std::string_view verb) {
  try {
    auto [text, whole] = e.view.selText(e.doc);
    e.setClip(std::move(text), whole);
    return true;
  } catch (const std::bad_alloc&) {
    e.ui.message = "Not enough memory to " + std::string(verb) + " the selection";
    return false;
  }
}

// Control characters would act on the document's lines or show as glyphs nobody meant; anything
// else, U+FFFD included, is text someone wrote.
bool keep(char32_t r) {
  if (r == U'\n' || r == U'\t') return true;
  return !(r < 32 || r == 127 || (r >= 128 && r <= 159));
}

}  // namespace

void Editor::setClip(std::u32string text, bool wholeLines) {
  clip = std::move(text);
  clipLine = wholeLines;
  clipOut = true;
}

void Editor::clipFailed(const base::Error& err) {
  if (clipWarned) return;
  clipWarned = true;
  ui.message = "The computer's clipboard can't be used: " + err.text;
}

void Editor::Cut() {
  if (!view.hasSel()) return;
  if (takeSelection(*this, "cut")) deleteSel();
}

void Editor::Copy() {
  if (!view.hasSel()) return;
  takeSelection(*this, "copy");
}

void Editor::Clear() {
  deleteSel();
}

std::string Editor::cleanClipboard(std::string_view text) {
  if (text.size() > clipLimit) {
    // A character cut by the limit goes whole, rather than as a U+FFFD that nobody copied: the
    // cut moves back to the start of the sequence it falls in.
    std::size_t cut = clipLimit;
    for (std::size_t back = 1; back <= 3 && back <= cut; ++back) {
      const auto b = static_cast<unsigned char>(text[cut - back]);
      if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (len > back) cut -= back;
      break;
    }
    text = text.substr(0, cut);
  }
  return cleanText(text);
}

std::string Editor::cleanText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto d = base::utf8::decodeOne(text, i);
    i += d.len;
    char32_t r = d.ok ? d.r : base::utf8::Replacement;
    if (r == U'\r') {
      if (i < text.size() && text[i] == '\n') ++i;
      r = U'\n';
    }
    if (keep(r)) base::utf8::append(out, r);
  }
  return out;
}

std::pair<std::u32string, bool> Editor::pasteText() {
  if (opts.Clipboard) {
    auto got = opts.Clipboard->Get();
    if (got) {
      const std::string text = cleanClipboard(*got);
      if (!text.empty() && !sameText(text, clip)) {
        // The computer's clipboard cuts at a limit of its own too, always beyond this one.
        if (got->size() > clipLimit)
          ui.message = "Only the first 1 MiB of the clipboard's text was pasted";
        return {base::utf8::decode(text), false};
      }
    } else {
      clipFailed(got.error());
    }
  }
  return {clip, clipLine};
}

void Editor::Paste() {
  // Memory may run out after the selection is gone and part of the text is in: then the document
  // and the view are put back as they were, which leaves no step to undo.
  const View was = view;
  const snapshot before = doc.take(view);
  try {
    auto [text, whole] = pasteText();
    if (text.empty()) return;
    if (view.hasSel()) deleteSel();
    if (whole) {
      if (text.back() == U'\n') text.pop_back();
      std::vector<Line> lines;
      std::size_t start = 0;
      for (;;) {
        const std::size_t nl = text.find(U'\n', start);
        lines.emplace_back(std::u32string_view(text).substr(
            start, nl == std::u32string::npos ? std::u32string::npos : nl - start));
        if (nl == std::u32string::npos) break;
        start = nl + 1;
      }
      const int n = static_cast<int>(lines.size());
      doc.insertLines(view.cy, std::move(lines));
      view.place(0, view.cy + n);
    } else {
      insertText(text);
    }
  } catch (const std::bad_alloc&) {
    doc.restore(before, view);
    view = was;
    undone = true;
    ui.message = "Not enough memory to paste the text";
  }
}

void Editor::pasted(std::string_view text) {
  // Text pasted into the terminal is inserted as it came, not typed: Enter's indentation would
  // pile up on every line of indented code. It is not the clipboard, so no limit applies.
  const std::u32string runes = base::utf8::decode(cleanText(text));
  if (runes.empty()) return;
  if (view.hasSel()) deleteSel();
  insertText(runes);
}

void Editor::flushClip() {
  if (!clipOut) return;
  clipOut = false;
  if (!opts.Clipboard) return;
  base::Status st;
  try {
    st = opts.Clipboard->Set(base::utf8::encode(clip));
  } catch (const std::bad_alloc&) {
    ui.message = "Copied inside the editor only: not enough memory for the computer's clipboard";
    return;
  }
  if (!st) {
    clipFailed(st.error());
    return;
  }
  // Sent only to a terminal that may ignore it, the text would be missing from the other
  // programs without a word: say so once, and let the editor's own clipboard go on working.
  if (!clipLocalTold && !opts.Clipboard->Reaches()) {
    clipLocalTold = true;
    ui.message = "Copied inside the editor only: no clipboard tool found (see Help)";
  }
}

}  // namespace editor
