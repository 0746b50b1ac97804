// Option characters: a Mac keyboard's Option key turns a letter into another character. Menus and
// dialogs read such a character as Alt and that letter; the editing window types it. And a
// layout's own letters (Cyrillic, Greek): the menus read one as the letter of its key.
#include <algorithm>

#include "editor/editor.h"

namespace editor {

namespace {

struct optionLetter {
  char32_t option;
  char32_t letter;
};

// e, i, n and u are dead keys under Option: they give no character of their own.
constexpr optionLetter optionLetters[] = {
    {U'å', 'a'}, {U'∫', 'b'}, {U'ç', 'c'}, {U'∂', 'd'}, {U'ƒ', 'f'}, {U'©', 'g'},
    {U'˙', 'h'}, {U'∆', 'j'}, {U'˚', 'k'}, {U'¬', 'l'}, {U'µ', 'm'}, {U'ø', 'o'},
    {U'π', 'p'}, {U'œ', 'q'}, {U'®', 'r'}, {U'ß', 's'}, {U'†', 't'}, {U'√', 'v'},
    {U'∑', 'w'}, {U'≈', 'x'}, {U'¥', 'y'}, {U'Ω', 'z'},
};

}  // namespace

screen::Event Editor::altLetter(const screen::Event& ev, std::u32string_view hots) const {
  if (ev.Key != screen::KeyRune || ev.Mod != 0 || !scr || !scr->Caps().OptionChars) return ev;
  const char32_t r = static_cast<char32_t>(ev.Rune);
  const auto* hit = std::find_if(std::begin(optionLetters), std::end(optionLetters),
                                 [r](const optionLetter& o) { return o.option == r; });
  if (hit == std::end(optionLetters) || hots.find(hit->letter) == std::u32string_view::npos) {
    return ev;
  }
  screen::Event out;
  out.Key = screen::KeyRune;
  out.Rune = static_cast<std::int32_t>(hit->letter);
  out.Mod = screen::ModAlt;
  return out;
}

screen::Event Editor::keyLetter(const screen::Event& ev, std::u32string_view hots) const {
  if (ev.Key != screen::KeyRune || ev.Mod != 0 || ev.Letter == 0) return ev;
  const auto hot = [hots](std::int32_t r) {
    return hots.find(static_cast<char32_t>(r)) != std::u32string_view::npos;
  };
  if (hot(ev.Rune) || !hot(ev.Letter)) return ev;
  screen::Event out = ev;
  out.Rune = ev.Letter;
  out.Letter = 0;
  return out;
}

}  // namespace editor
