#include "wincheck/expected.h"

namespace wincheck {

namespace {

struct difference {
  std::string_view session;       // "" for every session
  std::string_view snap;          // "" for every screen of the session
  int row;                        // counted from the bottom when negative (-1 is the status line);
                                  // anyRow for every row
  int from, to;                   // columns [from, to)
  bool (*holds)(const cells& c);  // null: any difference there
  std::string_view why;
};

constexpr int anyRow = 1 << 20;

// The hint names the key that lights the menus: ALT where the console reports Alt tapped alone,
// ESC where the terminal cannot.
bool altForEsc(const cells& c) {
  const bool swapped = (c.win.R == 'A' && c.lin.R == 'E') || (c.win.R == 'L' && c.lin.R == 'S') ||
                       (c.win.R == 'T' && c.lin.R == 'C');
  return swapped && c.win.Fg == c.lin.Fg && c.win.Bg == c.lin.Bg;
}

// Wine's console keeps a character outside the Basic Multilingual Plane as two UTF-16 units in
// two cells and passes each unit on alone, as U+FFFD; a Windows console shows the character.
bool halvedByWine(const cells& c) {
  const bool astral = c.lin.R >= 0x10000 || (c.lin.R == 0 && c.linLeft.R >= 0x10000);
  return astral && c.win.R == 0xFFFD && c.win.Fg == c.lin.Fg && c.win.Bg == c.lin.Bg;
}

constexpr difference differences[] = {
    {"", "", -1, 0, 1000, altForEsc,
     "the console reports Alt tapped alone, so the hint says \"Press ALT to activate menus\"; a "
     "POSIX terminal cannot, and it says ESC"},
    {"dialogs", "open dialog", 7, 9, 70, nullptr,
     "the folder is shown in the platform's form: Z:\\tmp\\... against /tmp/..."},
    {"dialogs", "open dialog", 11, 47, 67, nullptr,
     "Windows lists its drives ([-C-], [-Z-] under Wine) below the folders"},
    {"dialogs", "open dialog", 12, 47, 67, nullptr, "the drives, as above"},
    {"", "", anyRow, 0, 1000, halvedByWine,
     "Wine shows a character outside the Basic Multilingual Plane as two U+FFFD (edit.exe "
     "writes it whole, in UTF-8)"},
};

}  // namespace

bool expectedDifference(std::string_view session, std::string_view snap, int x, int y, int h,
                        const cells& c) {
  for (const auto& d : differences) {
    if (!d.session.empty() && d.session != session) continue;
    if (!d.snap.empty() && d.snap != snap) continue;
    const bool there =
        (d.row == anyRow || y == (d.row < 0 ? h + d.row : d.row)) && x >= d.from && x < d.to;
    if (there && (!d.holds || d.holds(c))) return true;
  }
  return false;
}

}  // namespace wincheck
