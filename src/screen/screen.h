// The screen contract: the records and the one interface through which every drawing operation
// and every input event passes between the editor and the terminal. Types and constants only;
// the terminal driver implements the interface, and tests implement it with a scripted grid.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/error.h"
#include "base/grapheme.h"

namespace screen {

// Key numbers the keys (a pointer-sized signed integer underneath). A Ctrl+letter arrives as
// KeyRune with the lower-case letter and ModCtrl, never as a control code; a character typed
// without Ctrl or Alt carries no modifiers (Shift is already in the character); Enter, Tab,
// Backspace and Esc arrive as their own keys.
enum Key : std::intptr_t {
  KeyNone = 0,  // no key; a size-change event carries it
  KeyRune = 1,
  KeyEnter = 2,
  KeyTab = 3,  // Shift+Tab is KeyTab with ModShift
  KeyBackspace = 4,
  KeyEsc = 5,
  KeyUp = 6,
  KeyDown = 7,
  KeyLeft = 8,
  KeyRight = 9,
  KeyHome = 10,
  KeyEnd = 11,
  KeyPgUp = 12,
  KeyPgDn = 13,
  KeyIns = 14,
  KeyDel = 15,
  KeyF1 = 16,  // F(n) is 15 + n
  KeyF2 = 17,
  KeyF3 = 18,
  KeyF4 = 19,
  KeyF5 = 20,
  KeyF6 = 21,
  KeyF7 = 22,
  KeyF8 = 23,
  KeyF9 = 24,
  KeyF10 = 25,
  KeyF11 = 26,
  KeyF12 = 27,
  KeyAltTap = 28,  // Alt pressed and released with no other key in between
  KeyMouse = 29,   // a mouse report: Mouse, X and Y hold it
  KeyPaste = 30,   // text pasted into the terminal, whole: Text holds it
};

// Mod is a set of held modifier keys.
using Mod = std::uint8_t;
inline constexpr Mod ModShift = 1;
inline constexpr Mod ModCtrl = 2;
inline constexpr Mod ModAlt = 4;

// The left button and the wheel are reported in full; of the middle button only its press, which
// on X pastes the primary selection.
enum MouseKind : std::uint8_t {
  MousePress = 0,
  MouseDrag = 1,
  MouseRelease = 2,
  MouseWheelUp = 3,
  MouseWheelDown = 4,
  MouseMiddle = 5,
};

// Color indexes follow the PC text-mode palette; the terminal driver maps them to its own numbers.
using Color = std::uint8_t;
inline constexpr Color ColorBlack = 0;
inline constexpr Color ColorBlue = 1;
inline constexpr Color ColorGreen = 2;
inline constexpr Color ColorCyan = 3;
inline constexpr Color ColorRed = 4;
inline constexpr Color ColorMagenta = 5;
inline constexpr Color ColorBrown = 6;
inline constexpr Color ColorWhite = 7;  // light grey
inline constexpr Color ColorGrey = 8;
inline constexpr Color ColorBrightBlue = 9;
inline constexpr Color ColorBrightGreen = 10;
inline constexpr Color ColorBrightCyan = 11;
inline constexpr Color ColorBrightRed = 12;
inline constexpr Color ColorPink = 13;  // bright magenta
inline constexpr Color ColorYellow = 14;
inline constexpr Color ColorBrightWhite = 15;
inline constexpr Color ColorDefault = 255;  // the terminal's own colour: none is selected

using Attr = std::uint8_t;
inline constexpr Attr AttrReverse = 1;
inline constexpr Attr AttrBold = 2;
inline constexpr Attr AttrUnderline = 4;

enum Cursor : std::uint8_t {
  CursorHidden = 0,
  CursorUnderline = 1,  // inserting, and in dialog text fields
  CursorBlock = 2,      // overtyping
};

// A cell shows one character as a reader sees it: most are one code point, held in R; one made
// of several (a letter with its combining marks, an emoji sequence: a grapheme cluster) is held
// as the number that Cluster gave for its code points, ClusterBase or above, beyond every code
// point. A character as wide as n columns is followed by n - 1 cells whose R is 0: R == 0 marks a
// cell covered by the character to its left (the right half of a double-width one). A cell whose
// fields are all zero is the blank state of a fresh or resized grid.
struct Cell {
  std::int32_t R = 0;
  screen::Color Fg = 0;
  screen::Color Bg = 0;
  screen::Attr Attr = 0;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// Cluster gives what a cell's R holds for a character of the code points given: the code point
// itself for one, a number from ClusterBase on for several. ClusterText gives a number's code
// points back (nothing for a code point). One list of numbers serves every screen and lasts as
// long as the process, so the same code points always get the same number and equal cells show
// the same. Past a million different clusters a new one is held as its first code point alone.
inline constexpr std::int32_t ClusterBase = 0x40000000;
inline bool IsCluster(std::int32_t r) {
  return r >= ClusterBase;
}
std::int32_t Cluster(std::u32string_view cluster);
std::u32string_view ClusterText(std::int32_t r);

// One input event. For a size change only Resize is set. Mouse positions are zero-based screen
// cells, the same coordinates that SetCell takes.
struct Event {
  screen::Key Key = KeyNone;
  std::int32_t Rune = 0;
  screen::Mod Mod = 0;
  bool Resize = false;
  MouseKind Mouse = MousePress;
  std::intptr_t X = 0;
  std::intptr_t Y = 0;
  // KeyPaste: the pasted bytes as the terminal sent them (UTF-8, line ends and controls
  // included); the receiver cleans them.
  std::string Text;
  // KeyRune typed without Ctrl or Alt on a letter key whose layout gives another character there
  // (the Cyrillic а on the F key): that key's Latin letter, in lower case, when the terminal tells
  // it; else 0. The menus read it as their hot letter, as Alt with that key already is.
  std::int32_t Letter = 0;

  friend bool operator==(const Event&, const Event&) = default;
};

// Colors in Caps: 0 none, 1 to 15 the eight basic colours, 16 to 255 all sixteen of the user's
// palette; from Colors256 on, the terminal shows colours of its own beyond that palette, so the
// sixteen are drawn as their classic values whatever the user's palette says.
inline constexpr std::intptr_t Colors16 = 16;
inline constexpr std::intptr_t Colors256 = 256;
inline constexpr std::intptr_t ColorsDirect = std::intptr_t{1} << 24;

// What the terminal can do, fixed for the life of a screen.
struct Caps {
  std::intptr_t Colors = 0;
  bool AltTap = false;       // the terminal reports KeyAltTap
  bool OptionChars = false;  // Alt+letter arrives as the keyboard's Option-layer character
  // The terminal tells Ctrl+Shift+letter from Ctrl+letter, and Ctrl+H, Ctrl+I, Ctrl+M from
  // Backspace, Tab and Enter; without it the menus offer keys that every terminal can send.
  bool ExactKeys = false;
  // How the terminal lays out a character made of several code points (see grapheme.h), as it
  // showed when the screen was opened; the editor measures its text by it.
  base::unicode::clusterLayout Clusters{};
};

// The error PollEvent returns once the screen has been closed: an orderly end.
inline base::Error EndOfInput() {
  return {base::ErrorKind::EndOfInput, "end of input"};
}
inline bool IsEndOfInput(const base::Error& e) {
  return e.kind == base::ErrorKind::EndOfInput;
}

// Screen is what the editor draws on and reads events from.
//
// SetCell and ShowCursor only record; nothing reaches the terminal before Flush. SetCell outside
// the grid does nothing. Flush fails with "the screen is closed" once the screen is closed.
// PollEvent blocks for the next event; after Close it returns EndOfInput, and after a failed read
// it returns that error on every later call. After a Resize event Size gives the new size and the
// whole grid is blank. Size, SetCell, ShowCursor and Flush may be called from any thread.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual screen::Caps Caps() = 0;
  virtual base::Status Flush() = 0;
  virtual base::Result<Event> PollEvent() = 0;
  virtual void SetCell(std::intptr_t x, std::intptr_t y, Cell c) = 0;
  virtual void ShowCursor(std::intptr_t x, std::intptr_t y, screen::Cursor shape) = 0;
  struct Dim {
    std::intptr_t w = 0, h = 0;
  };
  virtual Dim Size() = 0;
};

// TimedScreen is a Screen whose wait for input can end after a while, so that work due at a time
// (a recovery copy a second after the last change) is done even when no key follows.
// PollEventFor is PollEvent, except that when no event has come within `wait` it gives an empty
// result.
class TimedScreen {
 public:
  virtual ~TimedScreen() = default;
  virtual base::Result<std::optional<Event>> PollEventFor(std::chrono::milliseconds wait) = 0;
};

// CellsScreen is a Screen that takes a run of cells of one row at once, so that a frame is handed
// over in a call per row rather than in one per cell. SetCells(x, y, cells) is SetCell of each of
// the cells in turn, from column x on.
class CellsScreen {
 public:
  virtual ~CellsScreen() = default;
  virtual void SetCells(std::intptr_t x, std::intptr_t y, std::span<const Cell> cells) = 0;
};

// Terminal is what the terminal layer hands the program shell. Close gives the terminal back as
// it was found; it may be called more than once, from any thread, and acts only the first time,
// every later call returning the first call's result. A PollEvent waiting in another thread then
// returns EndOfInput.
class Terminal : public Screen {
 public:
  virtual base::Status Close() = 0;
};

namespace detail {

struct clusterList {
  static constexpr std::size_t most = std::size_t{1} << 20;
  std::mutex lock;
  std::deque<std::u32string> texts;  // number ClusterBase + n is texts[n]
  std::unordered_map<std::u32string_view, std::int32_t> numbers;
};

inline clusterList& clusters() {
  static clusterList t;
  return t;
}

}  // namespace detail

inline std::int32_t Cluster(std::u32string_view cluster) {
  if (cluster.empty()) return 0;
  if (cluster.size() == 1) return static_cast<std::int32_t>(cluster[0]);
  detail::clusterList& t = detail::clusters();
  const std::lock_guard hold(t.lock);
  if (auto it = t.numbers.find(cluster); it != t.numbers.end()) return it->second;
  if (t.texts.size() >= detail::clusterList::most) return static_cast<std::int32_t>(cluster[0]);
  const auto n = ClusterBase + static_cast<std::int32_t>(t.texts.size());
  // The key is a view of the list's own copy, which a deque never moves.
  t.numbers.emplace(t.texts.emplace_back(cluster), n);
  return n;
}

inline std::u32string_view ClusterText(std::int32_t r) {
  if (!IsCluster(r)) return {};
  detail::clusterList& t = detail::clusters();
  const std::lock_guard hold(t.lock);
  const auto n = static_cast<std::size_t>(r - ClusterBase);
  return n < t.texts.size() ? std::u32string_view(t.texts[n]) : std::u32string_view();
}

}  // namespace screen
