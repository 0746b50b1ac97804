#include "term/terminfo.h"

namespace term {

// A stored 0 and a missing name look the same to the caller.
std::int64_t Terminfo::number(std::string_view name) const {
  auto it = Numbers.find(name);
  return it == Numbers.end() ? 0 : it->second;
}

const std::string& Terminfo::string(std::string_view name) const {
  // The result is a reference, so a missing name needs an empty string that outlives the call.
  static const std::string none;
  auto it = Strings.find(name);
  return it == Strings.end() ? none : it->second;
}

Terminfo ANSI() {
  Terminfo ti;
  ti.Names = {"ansi", "the editors' ANSI/VT100"};
  ti.Numbers = {{"cols", 80}, {"lines", 24}};
  ti.Strings = {
      {"clear", "\33[H\33[2J"},
      {"el", "\33[K"},
      {"cup", "\33[%i%p1%d;%p2%dH"},
      {"civis", "\33[?25l"},
      {"cnorm", "\33[?25h"},
      {"bold", "\33[1m"},
      {"rev", "\33[7m"},
      {"smul", "\33[4m"},
      {"sgr0", "\33[m"},
      {"smcup", "\33[?1049h"},
      {"rmcup", "\33[?1049l"},
      {"kbs", "\177"},
      {"kdch1", "\33[3~"},
      {"kcud1", "\33OB"},
      {"kcub1", "\33OD"},
      {"kcuf1", "\33OC"},
      {"kcuu1", "\33OA"},
      {"khome", "\33OH"},
      {"kend", "\33OF"},
      {"kich1", "\33[2~"},
      {"knp", "\33[6~"},
      {"kpp", "\33[5~"},
      // The cursor keys' application mode alone: the keypad stays numeric, so that with NumLock off
      // its keys arrive as the cursor keys they are in every terminal, and with it on as digits.
      {"smkx", "\33[?1h"},
      {"rmkx", "\33[?1l"},
      {"kf1", "\33OP"},
      {"kf2", "\33OQ"},
      {"kf3", "\33OR"},
      {"kf4", "\33OS"},
      {"kf5", "\33[15~"},
      {"kf6", "\33[17~"},
      {"kf7", "\33[18~"},
      {"kf8", "\33[19~"},
      {"kf9", "\33[20~"},
      {"kf10", "\33[21~"},
      {"kf11", "\33[23~"},
      {"kf12", "\33[24~"},
      {"kcbt", "\33[Z"},
      // Bracketed paste: on, off, and the markers around pasted text.
      {"BE", "\33[?2004h"},
      {"BD", "\33[?2004l"},
      {"PS", "\33[200~"},
      {"PE", "\33[201~"},
      // Colours 0-7 and 8-15 take the short forms every ANSI terminal knows; above that the
      // 256-colour form.
      {"setaf", "\33[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
      {"setab", "\33[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
      // Direct colour, red, green and blue from 0 to 255, for terminals known to show it.
      {"setrgbf", "\33[38;2;%p1%d;%p2%d;%p3%dm"},
      {"setrgbb", "\33[48;2;%p1%d;%p2%d;%p3%dm"},
      // Synchronized output: 1 begins a frame, 2 ends it; a terminal shows none of it before the
      // end. Those that do not know the mode ignore it.
      {"Sync", "\33[?2026%?%p1%{1}%-%tl%eh%;"},
  };
  return ti;
}

}  // namespace term
