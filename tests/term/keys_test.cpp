/*
 * Feeds byte strings to the key decoder and compares the names of the events it gives and the
 * bytes it leaves over. Input that may be the start of something longer comes back in rest, and
 * the caller puts it before the next read. The paused flag says that the input went quiet, which
 * turns most such beginnings into plain keys, though not a paste in progress. The tables run
 * through one fixture with a decoder for the built-in description; the last test builds a decoder
 * from a description of its own.
 */
#include "term/keys.h"

#include <gtest/gtest.h>

#include "event_names.h"

namespace term {
namespace {

using Names = std::vector<std::string>;

// One call of decode: in and paused are its arguments, want the event names in order, rest the
// bytes it must hand back. A case that leaves rest out still checks it: all its input must have
// been used up.
struct Case {
  const char* name;
  std::string in;
  bool paused;
  Names want;
  std::string rest = "";
};

class Decode : public ::testing::Test {
 protected:
  // Shared by the cases of a test. That works because unfinished bytes come back in rest instead
  // of staying in the decoder, so a case that ends in a cut sequence does not disturb the next.
  keyDecoder dec = newKeyDecoder(ANSI());

  void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      auto d = dec.decode(c.in, c.paused);
      EXPECT_EQ(termtest::names(d.events), c.want) << c.name;
      EXPECT_EQ(d.rest, c.rest) << c.name;
    }
  }
};

// A cut character is held back only while it can still be completed: \xe2 followed by the letter a
// is given up at once. Replacement goes byte by byte, so \xe2\x82 forced by a pause gives two
// U+FFFD, not one. Tab and Enter have names of their own although their bytes lie in the Ctrl
// range, while a line feed stays Ctrl+j.
TEST_F(Decode, CharactersAndControlBytes) {
  check({
      {"letters", "aZ~", false, {"a", "Z", "~"}},
      {"Ctrl+A", "\x01", false, {"Ctrl+a"}},
      {"Ctrl+Z", "\x1a", false, {"Ctrl+z"}},
      {"NUL is Ctrl+Space", std::string(1, '\0'), false, {"Ctrl+ "}},
      {"line feed is Ctrl+J", "\n", false, {"Ctrl+j"}},
      {"Ctrl+backslash", "\x1c", false, {"Ctrl+\\"}},
      {"Ctrl+underscore", "\x1f", false, {"Ctrl+_"}},
      {"own keys", "\x08\x7f\t\r", false, {"Backspace", "Backspace", "Tab", "Enter"}},
      {"UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", false, {"U+00E9", "U+20AC", "U+1F600"}},
      {"invalid UTF-8 is U+FFFD byte by byte", "\xff\x80", false, {"U+FFFD", "U+FFFD"}},
      {"a character cut short waits", "a\xe2\x82", false, {"a"}, "\xe2\x82"},
      {"and is forced by a pause", "\xe2\x82", true, {"U+FFFD", "U+FFFD"}},
      {"a cut that cannot continue",
       "\xe2"
       "a",
       false,
       {"U+FFFD", "a"}},
  });
}

// ESC can be the Esc key, the prefix of Alt or the start of a sequence. A sequence that breaks, or
// that a pause cuts short, falls back to the Alt reading and its other bytes are decoded one by
// one: ESC [ 1 ; gives Alt+[, 1 and ;. In ESC ESC the first is settled at once, but the second
// waits, as it may begin something itself.
TEST_F(Decode, EscapeAndAlt) {
  check({
      {"ESC waits", "\33", false, {}, "\33"},
      {"ESC then silence", "\33", true, {"Esc"}},
      {"ESC ESC gives one at once", "\33\33", false, {"Esc"}, "\33"},
      {"ESC ESC after a pause", "\33\33", true, {"Esc", "Esc"}},
      {"Alt+a", "\33a", false, {"Alt+a"}},
      {"Alt+é", "\33\xc3\xa9", false, {"Alt+U+00E9"}},
      {"Alt+é cut short waits", "\33\xc3", false, {}, "\33\xc3"},
      {"Alt+Ctrl+A", "\33\x01", false, {"Ctrl+Alt+a"}},
      {"Alt+Enter", "\33\r", false, {"Alt+Enter"}},
      {"CSI then silence", "\33[", true, {"Alt+["}},
      {"CSI waits", "\33[", false, {}, "\33["},
      {"SS3 then silence", "\33O", true, {"Alt+O"}},
      {"SS3 with an unknown final", "\33Oz", false, {"Alt+O", "z"}},
      {"a cut parameter list after a pause", "\33[1;", true, {"Alt+[", "1", ";"}},
      {"a broken CSI", "\33[1\x01", false, {"Alt+[", "1", "Ctrl+a"}},
  });
}

// The modifier is the second parameter after CSI but stands right before the final after SS3, so
// ESC [ 1 ; 5 A and ESC O 5 A are both Ctrl+Up. A complete sequence with no meaning here, such as
// number 22, is swallowed without an event, so that its bytes do not turn up as typed characters.
// ESC [ [ takes one more letter, which is consumed even when unknown.
TEST_F(Decode, CursorAndFunctionKeys) {
  check({
      {"SS3 A from the description", "\33OA", false, {"Up"}},
      {"CSI A", "\33[A", false, {"Up"}},
      {"CSI with Ctrl", "\33[1;5A", false, {"Ctrl+Up"}},
      {"SS3 with Ctrl", "\33O5A", false, {"Ctrl+Up"}},
      {"SS3 with modifier waits", "\33O5", false, {}, "\33O5"},
      {"keypad Enter", "\33OM", false, {"Enter"}},
      {"CSI M is not Enter: it waits for a mouse report", "\33[M", false, {}, "\33[M"},
      {"Home and End",
       "\33[H\33[F\33OH\33OF\33[1~\33[4~\33[7~\33[8~",
       false,
       {"Home", "End", "Home", "End", "Home", "End", "Home", "End"}},
      {"Delete", "\33[3~", false, {"Del"}},
      {"Shift+Delete", "\33[3;2~", false, {"Shift+Del"}},
      {"Ctrl+F5", "\33[15;5~", false, {"Ctrl+F5"}},
      {"F1 to F4", "\33OP\33OQ\33OR\33OS", false, {"F1", "F2", "F3", "F4"}},
      {"CSI F1 with Shift", "\33[1;2P", false, {"Shift+F1"}},
      {"F12", "\33[24~", false, {"F12"}},
      {"an unknown number", "\33[22~", false, {}},
      {"Page keys and Insert", "\33[5~\33[6~\33[2~", false, {"PgUp", "PgDn", "Ins"}},
      {"Shift+Tab", "\33[Z", false, {"Shift+Tab"}},
      {"Ctrl+Shift+Tab", "\33[1;6Z", false, {"Ctrl+Shift+Tab"}},
      {"Linux console F1", "\33[[A", false, {"F1"}},
      {"Linux console F5", "\33[[E", false, {"F5"}},
      {"Linux console other", "\33[[Fx", false, {"x"}},
      {"Linux console waits", "\33[[", false, {}, "\33[["},
      {"other finals mean nothing", "\33[?1;2cq", false, {"q"}},
      {"a key then a cut one", "\33OA\33[1;", false, {"Up"}, "\33[1;"},
  });
}

// The parameter is a bit mask plus one, with Shift 1, Alt 2, Ctrl 4 and Meta 8. For 6 the mask is
// 5, Shift and Ctrl; for 9 it is 8, which counts as Alt. The value 0 must not wrap to a mask with
// every bit set.
TEST_F(Decode, Modifiers) {
  struct {
    std::int64_t m;
    screen::Mod want;
  } cases[] = {
      {0, 0},
      {1, 0},
      {2, screen::ModShift},
      {3, screen::ModAlt},
      {4, screen::ModShift | screen::ModAlt},
      {5, screen::ModCtrl},
      {6, screen::ModShift | screen::ModCtrl},
      {7, screen::ModAlt | screen::ModCtrl},
      {8, screen::ModShift | screen::ModAlt | screen::ModCtrl},
      {9, screen::ModAlt},  // Meta
  };
  for (auto c : cases)
    EXPECT_EQ(modifiers(c.m), c.want) << c.m;
}

// Cells in a report count from 1, so 10;5 becomes 9,4. The button field adds 4 for Shift, 8 for
// Alt, 16 for Ctrl, 32 for motion and 64 for the wheel: 20 is the left button with Ctrl and Shift,
// and 35 is motion with button value 3, none held. Reports that give no event are still consumed
// whole, so none of their digits arrive as keys. A field may be at most 1048576.
TEST_F(Decode, MouseReports) {
  check({
      {"press", "\33[<0;10;5M", false, {"Press@9,4"}},
      {"drag", "\33[<32;10;5M", false, {"Drag@9,4"}},
      {"release", "\33[<0;10;5m", false, {"Release@9,4"}},
      {"wheel up", "\33[<64;1;1M", false, {"WheelUp@0,0"}},
      {"wheel down", "\33[<65;3;2M", false, {"WheelDown@2,1"}},
      {"wheel with a release final", "\33[<64;1;1m", false, {}},
      {"wheel sideways", "\33[<66;1;1M", false, {}},
      {"right button", "\33[<2;10;5M", false, {}},
      {"middle button", "\33[<1;10;5M", false, {}},
      {"motion with no button", "\33[<35;10;5M", false, {}},
      {"with modifiers", "\33[<20;1;1M", false, {"Ctrl+Shift+Press@0,0"}},
      {"with Alt", "\33[<8;1;1M", false, {"Alt+Press@0,0"}},
      {"column 0 is out", "\33[<0;0;5M", false, {}},
      {"too few fields", "\33[<0;10M", false, {}},
      {"too many fields", "\33[<0;1;1;1M", false, {}},
      {"a field too large", "\33[<0;1048577;1M", false, {}},
      {"the largest field", "\33[<0;1048576;1M", false, {"Press@1048575,0"}},
      {"an empty field", "\33[<0;;1M", false, {}},
      {"cut short waits", "\33[<0;10", false, {}, "\33[<0;10"},
  });
}

// From j to y the character is the final's code less 0x40: p is 0x70 and types 0, which is 0x30.
// The X that types an equals sign does not follow this rule.
TEST_F(Decode, KeypadInApplicationMode) {
  // The screen turns the keypad's application mode on: its keys still type their characters.
  check({
      {"digits",
       "\33Op\33Oq\33Or\33Os\33Ot\33Ou\33Ov\33Ow\33Ox\33Oy",
       false,
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"operators",
       "\33Oj\33Ok\33Ol\33Om\33On\33Oo\33OX",
       false,
       {"*", "+", ",", "-", ".", "/", "="}},
      {"Enter", "\33OM", false, {"Enter"}},
      {"cut short waits", "\33O", false, {}, "\33O"},
  });
}

// In the press case 0x2a - 33 is column 9 and 0x25 - 33 is row 4. A release does not say which
// button: 0x23 - 32 is 3, the value for none. The three bytes are data and can look like keys, so
// a report cut by a pause is dropped whole instead of falling back to Alt+[ and stray characters.
TEST_F(Decode, OldMouseReports) {
  // CSI M and three bytes: button + 32, column + 33, row + 33 (both from 0).
  check({
      {"press", "\33[M\x20\x2a\x25", false, {"Press@9,4"}},
      {"release", "\33[M\x23\x2a\x25", false, {"Release@9,4"}},
      {"drag", "\33[M\x40\x2b\x25", false, {"Drag@10,4"}},
      {"wheel up", "\33[M\x60\x21\x21", false, {"WheelUp@0,0"}},
      {"wheel down", "\33[M\x61\x21\x21", false, {"WheelDown@0,0"}},
      {"right button", "\33[M\x22\x21\x21", false, {}},
      {"motion with no button", "\33[M\x43\x21\x21", false, {}},
      {"with Ctrl", "\33[M\x30\x21\x21", false, {"Ctrl+Press@0,0"}},
      {"coordinates below the screen's first cell", "\33[M\x20\x20\x21", false, {}},
      {"then a key",
       "\33[M\x20\x21\x21"
       "a",
       false,
       {"Press@0,0", "a"}},
      {"cut short waits", "\33[M\x20\x21", false, {}, "\33[M\x20\x21"},
      {"cut short and a pause drops it whole", "\33[M\x20\x21", true, {}},
  });
}

// Here the last byte carries the modifier and the number names the key: $ is Shift, ^ is Ctrl and
// @ is both. For the arrows a lower-case letter means Ctrl after SS3 but Shift after CSI. As $
// lies below the usual range of CSI finals, it has to be accepted specially, or the sequence would
// run on into the next key.
TEST_F(Decode, RxvtForms) {
  check({
      {"Shift with number keys",
       "\33[2$\33[3$\33[7$\33[8$\33[5$\33[6$",
       false,
       {"Shift+Ins", "Shift+Del", "Shift+Home", "Shift+End", "Shift+PgUp", "Shift+PgDn"}},
      {"Ctrl with number keys",
       "\33[2^\33[3^\33[7^\33[8^\33[5^\33[6^",
       false,
       {"Ctrl+Ins", "Ctrl+Del", "Ctrl+Home", "Ctrl+End", "Ctrl+PgUp", "Ctrl+PgDn"}},
      {"Ctrl+Shift with number keys", "\33[3@\33[7@", false, {"Ctrl+Shift+Del", "Ctrl+Shift+Home"}},
      {"Shift with function keys", "\33[23$", false, {"Shift+F11"}},
      {"an unknown number", "\33[22$", false, {}},
      {"Ctrl with the arrows",
       "\33Oa\33Ob\33Oc\33Od",
       false,
       {"Ctrl+Up", "Ctrl+Down", "Ctrl+Right", "Ctrl+Left"}},
      {"Shift with the arrows",
       "\33[a\33[b\33[c\33[d",
       false,
       {"Shift+Up", "Shift+Down", "Shift+Right", "Shift+Left"}},
      {"cut short waits", "\33[2", false, {}, "\33[2"},
  });
}

// Between the markers nothing is decoded as a key. A pause does not end a paste, nor a marker that
// has begun: ESC [ 2 stays in rest, where ESC [ 1 ; would fall apart into Alt+[ and characters. A
// lone ESC is too short to count as a marker and still becomes Esc.
TEST_F(Decode, BracketedPaste) {
  check({
      {"one event, line ends and tabs kept",
       "\33[200~a\r\n\tb\33[201~x",
       false,
       {"Paste[a\r\n\tb]", "x"}},
      {"key sequences inside are text", "\33[200~\33[A\33OP\33[201~", false, {"Paste[\33[A\33OP]"}},
      {"empty", "\33[200~\33[201~", false, {"Paste[]"}},
      {"keys before it", "q\33[200~z\33[201~", false, {"q", "Paste[z]"}},
      {"a pause does not end it", "\33[200~ab", true, {}, "\33[200~ab"},
      {"nor one inside the start marker", "\33[2", true, {}, "\33[2"},
      {"nor one inside the end marker", "\33[200~ab\33[20", true, {}, "\33[200~ab\33[20"},
      {"a lone Esc is still a key", "\33", true, {"Esc"}},
      {"the end marker alone means nothing", "\33[201~", false, {}},
  });
}

TEST_F(Decode, BracketedPasteSplitAtEveryByte) {
  // Wherever the reads cut it, the paste is one event holding exactly the text; also when the
  // input pauses at the cut, once more than ESC [ has come (which a pause makes Alt+[).
  const std::string text = "def f():\r    return 1\r\xe2\x82\xac";
  // The final k shows that decoding returns to keys right after the end marker and that no byte of
  // the marker is lost or left in the text.
  const std::string all = "\33[200~" + text + "\33[201~k";
  for (std::size_t cut = 1; cut < all.size(); ++cut) {
    auto a = dec.decode(all.substr(0, cut), cut > 2);
    // While the paste is unfinished, rest is all of it from the start marker on, so the second
    // call sees the whole paste again.
    auto b = dec.decode(a.rest + all.substr(cut), true);
    Names got = termtest::names(a.events);
    for (const auto& n : termtest::names(b.events))
      got.push_back(n);
    EXPECT_EQ(got, (Names{"Paste[" + text + "]", "k"})) << "cut at " << cut;
  }
}

TEST_F(Decode, SplitOverReads) {
  // A three-byte character across two reads gives one rune once the second arrives.
  auto first = dec.decode("\xe2\x82", false);
  EXPECT_TRUE(first.events.empty());
  auto second = dec.decode(first.rest + "\xac", false);
  EXPECT_EQ(termtest::names(second.events), Names{"U+20AC"});
  EXPECT_EQ(second.rest, "");
  // And so does a key sequence.
  auto a = dec.decode("\33[1", false);
  auto b = dec.decode(a.rest + ";5A", false);
  EXPECT_EQ(termtest::names(b.events), Names{"Ctrl+Up"});
}

TEST(NewKeyDecoder, TakesSequencesFromTheDescription) {
  Terminfo ti;
  ti.Strings["kf1"] = "\33[11~";  // also known by number: the description wins either way
  ti.Strings["kf2"] = "\33xyz";   // only the description knows this one
  ti.Strings["kcbt"] = "\33[Z";   // Shift+Tab
  ti.Strings["kdch1"] = "\177";   // one byte: left to the byte decoder
  ti.Strings["kcuu1"] = "k";      // not an escape sequence: left out
  keyDecoder dec = newKeyDecoder(ti);
  // Kept are kf1, kf2 and kcbt. The last decode below confirms the other two are left out: 0x7f is
  // Backspace, not Del, and k is a letter, not Up.
  EXPECT_EQ(dec.seqs.size(), 3u);
  // Sequences from the description are matched by prefix too: ESC x y has to wait for a possible
  // z, although without this entry ESC x would be Alt+x at once.
  auto d = dec.decode("\33xyz\33xy", false);
  EXPECT_EQ(termtest::names(d.events), Names{"F2"});
  EXPECT_EQ(d.rest, "\33xy");  // could still become F2
  d = dec.decode("\33xy", true);
  EXPECT_EQ(termtest::names(d.events), (Names{"Alt+x", "y"}));
  d = dec.decode("\177k", false);
  EXPECT_EQ(termtest::names(d.events), (Names{"Backspace", "k"}));
}

}  // namespace
}  // namespace term
