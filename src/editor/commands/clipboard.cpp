// The editor's clipboard and the computer's. Cut and Copy fill `clip`; the event loop writes it out
// once after the event (flushClip). Paste prefers what another program put on the computer's
// clipboard, and otherwise pastes `clip`, which remembers whether it holds whole lines.
#include "base/utf8.h"
#include "editor/editor.h"

namespace editor {

namespace {

// The most text Paste takes from the computer's clipboard.
constexpr std::size_t clipLimit = 0x100000;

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
  auto [text, whole] = view.selText(doc);
  setClip(std::move(text), whole);
  deleteSel();
}

void Editor::Copy() {
  if (!view.hasSel()) return;
  auto [text, whole] = view.selText(doc);
  setClip(std::move(text), whole);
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
      if (!text.empty() && text != base::utf8::encode(clip)) {
        return {base::utf8::decode(text), false};
      }
    } else {
      clipFailed(got.error());
    }
  }
  return {clip, clipLine};
}

void Editor::Paste() {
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
  if (auto st = opts.Clipboard->Set(base::utf8::encode(clip)); !st) {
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
