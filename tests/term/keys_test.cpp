/*
 * Feeds raw terminal input to a key decoder and compares the names of the events, and the bytes
 * left undecoded, with what is expected. Most tests are tables that one fixture runs through a
 * decoder built from the ANSI description. Each call says whether the input has paused: without a
 * pause an unfinished sequence comes back as rest, and with one it mostly turns into plain keys.
 * The caller carries rest over by putting it before the next bytes, as the split tests do at every
 * cut. A letter placed right after a sequence shows that exactly the sequence was used up.
 */
#include "term/keys.h"

#include <gtest/gtest.h>

#include "event_names.h"

namespace term {
namespace {

using Names = std::vector<std::string>;

struct Case {
  const char* name;
  std::string in;
  // True when no more bytes came for a while, which is how the decoder tells a lone ESC from the
  // start of a sequence.
  bool paused;
  Names want;
  // A row that leaves this out still asserts something: that no byte was left waiting.
  std::string rest = "";
};

// GoogleTest builds a new fixture for each test, but the rows within a test share one decoder. The
// rest of one row is not passed on to the next, so a row must give the same result wherever it
// stands in its table.
class Decode : public ::testing::Test {
 protected:
  keyDecoder dec = newKeyDecoder(ANSI());

  // The expectations do not stop the loop, so one failing row does not hide those after it; the
  // row's name in the message tells them apart.
  void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      auto d = dec.decode(c.in, c.paused);
      EXPECT_EQ(termtest::names(d.events), c.want) << c.name;
      EXPECT_EQ(d.rest, c.rest) << c.name;
    }
  }
};

// A control byte is Ctrl with the character 0x60 above it for letters (0x01 is a) and 0x40 above
// it for the signs (0x1c is the backslash, 0x1f the underscore). Backspace, Tab and Enter have
// names of their own, so CR is Enter while LF is Ctrl+j. Broken UTF-8 gives one U+FFFD for each
// byte, and a lead byte followed by a letter does not wait, as no later byte could complete it.
// That literal is split because a hex escape would take the a as another digit.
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

// ESC is a key, the Alt prefix and the start of sequences, so what follows decides. When a
// sequence breaks or a pause cuts it, no byte is lost: ESC and the next character become one Alt
// key and the others are decoded singly, so ESC [ 1 and byte 0x01 give Alt+[, 1 and Ctrl+a.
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

// One key can arrive in several forms, and each must give the same name. A well-formed sequence
// with no known meaning is dropped whole instead of being typed as characters: after ESC [ ? 1 ; 2
// c only the q is a key. The Linux console puts its letter after a second bracket, so an unknown
// letter there has to be used up too, or F would appear before the x.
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

// The parameter is one more than a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 is 1 + 1 + 4,
// Shift and Ctrl, and 9 is 1 + 8, Meta alone, which is given as Alt. Both 0 and 1 mean no
// modifier.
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

// The fields are button, column and row, the last two from 1 while events count from 0, so 10;5
// becomes 9,4. The button field is a sum: the low two bits name the button, 4 is Shift, 8 Alt, 16
// Ctrl, 32 motion and 64 the wheel. So 17 is Ctrl with the middle button, and 20 is Ctrl and Shift
// with the left one. A final M is a press and m a release. Reports that give no event are still
// used up whole, so their digits are not typed.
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
      {"middle button press", "\33[<1;10;5M", false, {"Middle@9,4"}},
      {"with Ctrl", "\33[<17;10;5M", false, {"Ctrl+Middle@9,4"}},
      {"but not its release", "\33[<1;10;5m", false, {}},
      {"nor a drag with it", "\33[<33;10;5M", false, {}},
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

// For digits and operators the final letter is 0x40 above the character on the key: j (0x6a) is
// the asterisk (0x2a), and p (0x70) is 0, whose cursor key is Ins. The equals sign, sent as X,
// does not follow this.
TEST_F(Decode, KeypadInApplicationMode) {
  // A terminal may have been left with its keypad in application mode. With NumLock off its
  // digit keys are then the cursor keys printed on them; with NumLock on they type digits, and so
  // do not come this way.
  check({
      {"NumLock off",
       "\33Op\33Oq\33Or\33Os\33Ot\33Ov\33Ow\33Ox\33Oy\33On",
       false,
       {"Ins", "End", "Down", "PgDn", "Left", "Right", "Home", "Up", "PgUp", "Del"}},
      {"the centre key is no key", "\33Ou\33OE\33[Ea", false, {"a"}},
      {"nor with modifiers", "\33[1;5E", false, {}},
      {"operators", "\33Oj\33Ok\33Ol\33Om\33Oo\33OX", false, {"*", "+", ",", "-", "/", "="}},
      {"Enter", "\33OM", false, {"Enter"}},
      {"cut short waits", "\33O", false, {}, "\33O"},
  });
}

// Less 32, the first byte is read as the button field of the newer reports: 0x40 gives 32, a drag,
// and 0x61 gives 65, wheel down. A release is button 3, which does not say which button was let
// go. Column byte 0x2a is 42 - 33 = 9, and 0x20 would be -1, so that report is dropped. A report
// cut by a pause is dropped too, because its coordinate bytes would otherwise read as typed
// characters, here a space and an exclamation mark.
TEST_F(Decode, OldMouseReports) {
  // CSI M and three bytes: button + 32, column + 33, row + 33 (both from 0).
  check({
      {"press", "\33[M\x20\x2a\x25", false, {"Press@9,4"}},
      {"release", "\33[M\x23\x2a\x25", false, {"Release@9,4"}},
      {"drag", "\33[M\x40\x2b\x25", false, {"Drag@10,4"}},
      {"wheel up", "\33[M\x60\x21\x21", false, {"WheelUp@0,0"}},
      {"wheel down", "\33[M\x61\x21\x21", false, {"WheelDown@0,0"}},
      {"right button", "\33[M\x22\x21\x21", false, {}},
      {"middle button", "\33[M\x21\x2a\x25", false, {"Middle@9,4"}},
      {"a drag with the middle button", "\33[M\x41\x21\x21", false, {}},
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

// The final byte carries the modifiers here: $ is Shift, ^ is Ctrl, @ is both. Numbers 25 to 34,
// with gaps, already mean Shift with a function key, so $ adds nothing to 25 while ^ adds Ctrl.
// Numbers 23 and 24 stand for two keys each, and the unshifted reading wins. An ESC in front
// becomes Alt only when a complete key sequence follows; otherwise it is an Esc key of its own and
// the rest is decoded separately.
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
      {"Shift+F3 to Shift+F10",
       "\33[25~\33[26~\33[28~\33[29~\33[31~\33[32~\33[33~\33[34~",
       false,
       {"Shift+F3", "Shift+F4", "Shift+F5", "Shift+F6", "Shift+F7", "Shift+F8", "Shift+F9",
        "Shift+F10"}},
      {"and the numbers between them", "\33[27~\33[30~\33[35~", false, {}},
      {"Shift+F1 and Shift+F2 are F11 and F12", "\33[23~\33[24~", false, {"F11", "F12"}},
      {"Shift+F3 with more modifiers", "\33[25$\33[25^", false, {"Shift+F3", "Ctrl+Shift+F3"}},
      {"Alt as ESC before a key's sequence",
       "\33\33[11~\33\33OA\33\33[3$",
       false,
       {"Alt+F1", "Alt+Up", "Alt+Shift+Del"}},
      {"but not before a keypad character", "\33\33Ok", false, {"Esc", "+"}},
      {"nor before a sequence that is no key", "\33\33[?1u", false, {"Esc"}},
      {"nor before a broken one", "\33\33[1\x01", false, {"Esc", "Alt+[", "1", "Ctrl+a"}},
      {"and it waits for the rest", "\33\33[1", false, {}, "\33\33[1"},
      {"a pause ends the wait", "\33\33[1", true, {"Esc", "Alt+[", "1"}},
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

// Some of these share a final byte with other input, and the parameters or a pause settle which is
// meant. P alone is Del, but with 1;2 before it is Shift+F1. CSI M may open a mouse report, so it
// becomes Ctrl+Del only once a pause shows that no coordinates follow.
TEST_F(Decode, StEditingKeysWithoutKeypadMode) {
  // st, with the keypad not in application mode, sends its editing keys as editing functions.
  check({
      {"Delete", "\33[P", false, {"Del"}},
      {"Insert and Shift+Insert", "\33[4h\33[4l", false, {"Ins", "Shift+Ins"}},
      {"Ctrl+Insert", "\33[L", false, {"Ctrl+Ins"}},
      {"Shift+Delete", "\33[2K", false, {"Shift+Del"}},
      {"Ctrl+Delete, alone after a pause", "\33[M", true, {"Ctrl+Del"}},
      {"F1 with a modifier stays F1", "\33[1;2P", false, {"Shift+F1"}},
      {"other numbers are no key", "\33[3h\33[1K", false, {}},
  });
}

// Semicolons divide the fields and colons the parts within one: code:shifted:base ;
// modifiers:event. Event 1 is a press, 2 a repeat and 3 a release, which gives nothing. Without
// Ctrl, Shift is folded into a character: 97;2 is A, and 49:33;2 is the exclamation mark, taken
// from the shifted part since it depends on the layout. With Ctrl it stays a modifier, so 115;6 is
// Ctrl+Shift+s. Keypad codes give the same names as the main keys.
TEST_F(Decode, KittyKeyboardProtocol) {
  // CSI code ; mods u: the unshifted key's code point, or a number of the protocol's own.
  check({
      {"Ctrl+H, Ctrl+I and Ctrl+M are not Backspace, Tab and Enter",
       "\33[104;5u\33[105;5u\33[109;5u",
       false,
       {"Ctrl+h", "Ctrl+i", "Ctrl+m"}},
      {"Enter, Tab, Backspace and Esc with modifiers",
       "\33[13;5u\33[13;2u\33[9;5u\33[127;4u\33[127;5u",
       false,
       {"Ctrl+Enter", "Shift+Enter", "Ctrl+Tab", "Alt+Shift+Backspace", "Ctrl+Backspace"}},
      {"Esc without a wait", "\33[27u", false, {"Esc"}},
      {"Ctrl+Shift+letter is not Ctrl+letter",
       "\33[115;6u\33[122;6u\33[115;5u",
       false,
       {"Ctrl+Shift+s", "Ctrl+Shift+z", "Ctrl+s"}},
      {"Alt, and Alt with Shift, give the character typed",
       "\33[120;3u\33[120;4u\33[91;3u",
       false,
       {"Alt+x", "Alt+X", "Alt+["}},
      {"Ctrl+Alt", "\33[97;7u\33[97;8u", false, {"Ctrl+Alt+a", "Ctrl+Alt+Shift+a"}},
      {"Ctrl with other keys", "\33[32;5u\33[49;5u", false, {"Ctrl+ ", "Ctrl+1"}},
      {"Shift alone types the character", "\33[97;2u\33[49:33;2u", false, {"A", "!"}},
      {"Alt with Shift and the shifted key", "\33[49:33;4u", false, {"Alt+!"}},
      {"the base layout key is not the key", "\33[1089::99;5u", false, {"Ctrl+U+0441"}},
      {"press and repeat count, release does not",
       "\33[97;5:1u\33[97;5:2u\33[97;5:3u\33[13;1:3u\33[1;5:3A",
       false,
       {"Ctrl+a", "Ctrl+a"}},
      {"the text field is left out", "\33[97;5;97u", false, {"Ctrl+a"}},
      {"no modifiers", "\33[97u\33[97;u\33[97;1u", false, {"a", "a", "a"}},
      {"keypad digits", "\33[57399u\33[57400u\33[57404u\33[57408u", false, {"0", "1", "5", "9"}},
      {"keypad operators",
       "\33[57409u\33[57410u\33[57411u\33[57412u\33[57413u\33[57415u\33[57416u",
       false,
       {".", "/", "*", "-", "+", "=", ","}},
      {"keypad Enter", "\33[57414u\33[57414;5u", false, {"Enter", "Ctrl+Enter"}},
      {"keypad cursor keys",
       "\33[57417u\33[57418u\33[57419u\33[57420u\33[57421u\33[57422u\33[57423u\33[57424u"
       "\33[57425u\33[57426u\33[57417;5u",
       false,
       {"Left", "Right", "Up", "Down", "PgUp", "PgDn", "Home", "End", "Ins", "Del", "Ctrl+Left"}},
      {"the keypad's centre key", "\33[57427u\33[57427~\33[Ex", false, {"x"}},
      {"modifier, lock, media keys and F13 on are no keys",
       "\33[57441u\33[57358u\33[57363u\33[57376u\33[57428u\33[63743ux",
       false,
       {"x"}},
      {"F1 to F4 with modifiers",
       "\33[1;5P\33[1;2Q\33[13;5~\33[13~\33[1;3S",
       false,
       {"Ctrl+F1", "Shift+F2", "Ctrl+F3", "F3", "Alt+F4"}},
      {"cut short waits", "\33[115;6", false, {}, "\33[115;6"},
  });
}

// The codes sit at the edges: 1114112 is 0x110000, one past the last code point, 55296 is 0xD800,
// the first surrogate, and the twenty nines do not fit in 64 bits, so overflow has to be noticed.
// Two rows do give a key: empty modifiers with event 1 are a plain press of a, and a shifted part
// that is a control code is passed over for the unshifted 1.
TEST_F(Decode, KittyFormsThatAreNoKey) {
  // Each is used up whole: the x after it is a key of its own.
  check({
      {"no code", "\33[ux\33[;5ux", false, {"x", "x"}},
      {"a code beyond Unicode", "\33[1114112;5ux\33[99999999999999999999;5ux", false, {"x", "x"}},
      {"a surrogate", "\33[55296;5ux", false, {"x"}},
      {"control codes", "\33[0;5ux\33[1;5ux\33[150;5ux", false, {"x", "x", "x"}},
      {"an event type that is none", "\33[97;5:4ux\33[97;5:ux", false, {"x", "x"}},
      {"modifiers that are no number", "\33[97;5:1:1ux\33[97;:1ux", false, {"x", "a", "x"}},
      {"a shifted key that is no number", "\33[49:<;2ux", false, {"x"}},
      {"nor a character", "\33[49:1;2u", false, {"1"}},
      {"too many fields", "\33[97;5;97;1ux", false, {"x"}},
      {"a private marker: a reply", "\33[?97;5ux\33[>97ux", false, {"x", "x"}},
  });
}

// Since the code already has Shift applied, an upper-case letter implies it: 83 with modifiers 5
// is Ctrl+Shift+s although 5 is Ctrl alone. With Alt the letter itself shows it, as in Alt+X,
// while Enter and Backspace, which Shift does not change, keep it as a modifier. Modifiers 10 are
// 1 + 1 + 8, Shift and Meta. A code of 9:9 keeps the sequence's form and is dropped, but -1 breaks
// the form, so those bytes come through as keys.
TEST_F(Decode, ModifyOtherKeys) {
  // xterm's CSI 27 ; mods ; code ~ gives the character with Shift applied; its formatOtherKeys
  // form is the kitty one.
  check({
      {"Ctrl+H, Ctrl+I and Ctrl+M",
       "\33[27;5;104~\33[27;5;105~\33[27;5;109~",
       false,
       {"Ctrl+h", "Ctrl+i", "Ctrl+m"}},
      {"an upper-case letter with Ctrl is Ctrl+Shift, never Ctrl alone",
       "\33[27;6;83~\33[27;6;90~\33[27;5;83~",
       false,
       {"Ctrl+Shift+s", "Ctrl+Shift+z", "Ctrl+Shift+s"}},
      {"Enter with Shift and with Ctrl",
       "\33[27;2;13~\33[27;5;13~",
       false,
       {"Shift+Enter", "Ctrl+Enter"}},
      {"Alt", "\33[27;3;120~\33[27;4;88~", false, {"Alt+x", "Alt+X"}},
      {"Shift+Alt+Backspace, Alt as Meta too",
       "\33[27;4;127~\33[27;10;127~\33[27;8;127~",
       false,
       {"Alt+Shift+Backspace", "Alt+Shift+Backspace", "Ctrl+Alt+Shift+Backspace"}},
      {"Tab and Space", "\33[27;5;9~\33[27;5;32~", false, {"Ctrl+Tab", "Ctrl+ "}},
      {"the formatOtherKeys form", "\33[83;6u\33[104;5u", false, {"Ctrl+Shift+s", "Ctrl+h"}},
      {"no code, or none that is a number",
       "\33[27;5;~x\33[27;5;9:9~x\33[27;5;-1~x",
       false,
       {"x", "x", "Alt+[", "2", "7", ";", "5", ";", "-", "1", "~", "x"}},
      {"a release", "\33[27;5:3;97~x", false, {"x"}},
      {"two fields or four are no key", "\33[27;5~x\33[27;5;97;1~x", false, {"x", "x"}},
      {"empty modifiers", "\33[27;;97~", false, {"a"}},
  });
}

// The replies come in three shapes: CSI sequences, strings from ESC P to ESC backslash, and
// strings from ESC ] to BEL or ESC backslash. The k also checks where each ends: one byte too many
// would swallow it, and one too few would leave part of the ending as a key before it.
TEST_F(Decode, RepliesToQueriesAreNoKeys) {
  // A reply that comes after the screen stopped waiting for it is used up whole; the k after it
  // is the next key.
  check({
      {"kitty keyboard flags", "\33[?1uk", false, {"k"}},
      {"device attributes", "\33[?62;22ck\33[>41;379;0ck", false, {"k", "k"}},
      {"modifyOtherKeys", "\33[>4;2mk", false, {"k"}},
      {"mode reports", "\33[?2026;2$yk\33[4;1$yk", false, {"k", "k"}},
      {"the cursor style", "\33P1$r2 q\33\\k", false, {"k"}},
      {"a request the terminal did not know", "\33P0$r\33\\k", false, {"k"}},
      {"a capability", "\33P1+r544e=787465726d\33\\k", false, {"k"}},
      {"the terminal's version", "\33P>|xterm(379)\33\\k", false, {"k"}},
      {"a colour, ended by BEL or ST",
       "\33]11;rgb:0000/0000/0000\ak\33]4;1;rgb:cdcd/0000/0000\33\\k",
       false,
       {"k", "k"}},
      {"several in one read", "\33P1$r2 q\33\\\33[?1u\33[?62c\33]10;rgb:ff/ff/ff\ak", false, {"k"}},
  });
}

// The openings that count are ESC P with a digit and $r or +r, ESC P with >|, and ESC ] with
// digits and a semicolon. Up to the last byte of an opening the input may still be the user's, so
// it is given back as keys when the next byte does not fit.
TEST_F(Decode, KeysThatBeginAsRepliesDo) {
  // ESC P is Alt+Shift+P and ESC ] Alt+]: until the bytes have a reply's shape they wait, and a
  // pause, or a byte no reply has there, makes them keys again.
  check({
      {"ESC P waits", "\33P", false, {}, "\33P"},
      {"and then silence", "\33P", true, {"Alt+P"}},
      {"the status digit waits too", "\33P1$", false, {}, "\33P1$"},
      {"and a pause makes keys of it", "\33P1$", true, {"Alt+P", "1", "$"}},
      {"ESC P and a letter", "\33Pa", false, {"Alt+P", "a"}},
      {"ESC P, a digit and a letter", "\33P1a", false, {"Alt+P", "1", "a"}},
      {"ESC ] waits", "\33]", false, {}, "\33]"},
      {"and then silence", "\33]", true, {"Alt+]"}},
      {"digits and silence", "\33]11", true, {"Alt+]", "1", "1"}},
      {"no digits", "\33];x", false, {"Alt+]", ";", "x"}},
      {"a letter", "\33]x", false, {"Alt+]", "x"}},
  });
}

// After a full opening such as ESC P 1 $ r the bytes stay in rest even when the input pauses. If a
// byte then comes that a reply cannot hold, decoding starts again from the ESC, so the opening and
// all that followed appear as keys, and ESC O A is still recognised as Up.
TEST_F(Decode, ARepliesEnd) {
  check({
      {"once its opening has come, a pause does not end it", "\33P1$r2", true, {}, "\33P1$r2"},
      {"nor one between ESC and backslash", "\33]11;rgb:00\33", true, {}, "\33]11;rgb:00\33"},
      // The user's keys after a reply that never ended: the first that no reply holds lets them
      // all through.
      {"a control byte ends it", "\33P1$r2\r", false, {"Alt+P", "1", "$", "r", "2", "Enter"}},
      {"so does ESC and another byte", "\33]1;a\33OA", false, {"Alt+]", "1", ";", "a", "Up"}},
      {"and a byte beyond ASCII", "\33]1;\xc3\xa9", false, {"Alt+]", "1", ";", "U+00E9"}},
  });
}

TEST_F(Decode, ARepliesLengthIsCapped) {
  // A reply of 4096 bytes is one; with a byte more it is keys, decoded afresh.
  const std::string open = "\33P1$r", end = "\33\\";
  // The opening has 5 bytes and the end 2, so 4089 letters bring the whole to exactly 4096.
  std::string longest = open + std::string(4096 - open.size() - end.size(), 'a') + end;
  auto d = dec.decode(longest + "k", false);
  EXPECT_EQ(termtest::names(d.events), Names{"k"});
  d = dec.decode(open + std::string(4096 - open.size() - end.size() + 1, 'a') + end, false);
  // One letter more makes 4097 bytes. The opening gives 4 events (Alt+P, 1, $, r), the 4090
  // letters one each, and ESC backslash the last. It is an ASSERT because the lines below take the
  // first and last events, which an empty list does not have.
  ASSERT_EQ(d.events.size(), 4u + 4090u + 1u);
  EXPECT_EQ(termtest::name(d.events[0]), "Alt+P");
  EXPECT_EQ(termtest::name(d.events.back()), "Alt+\\");
  EXPECT_EQ(d.rest, "");
  // One that has not ended by then is not waited for any longer, however the bytes go on.
  d = dec.decode(open + std::string(5000, 'a'), false);
  // Without a pause a shorter one would still be in rest; past the limit nothing waits, so the
  // decoder does not hold back input without bound.
  EXPECT_EQ(d.events.size(), 4u + 5000u);
  EXPECT_EQ(d.rest, "");
  // The limit also holds while the opening is unfinished: these digits never reach a semicolon,
  // and come out as Alt+] and 5000 ones.
  d = dec.decode("\33]" + std::string(5000, '1'), false);
  EXPECT_EQ(d.events.size(), 1u + 5000u);
  EXPECT_EQ(d.rest, "");
}

TEST_F(Decode, RepliesSplitAtEveryByte) {
  // Wherever the reads cut a reply, it gives nothing, and the key after it comes through; the
  // input may pause at a cut once the reply's opening has come.
  struct {
    std::string reply;
    // The number of bytes in the opening: ESC P 1 $ r and ESC ] 1 1 ; both have 5.
    std::size_t opening;
  } replies[] = {{"\33P1$r2 q\33\\", 5}, {"\33]11;rgb:0000/0000/0000\a", 5}, {"\33[?2026;2$y", 2}};
  for (const auto& r : replies) {
    const std::string all = r.reply + "k";
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
      // A pause is claimed only where the reply has to outlast it. For the CSI reply the second
      // condition keeps it false at each cut, since a pause there would turn the cut sequence into
      // keys.
      auto a = dec.decode(all.substr(0, cut), cut >= r.opening && r.reply[1] != '[');
      // The second call gets the leftover bytes first and then the new ones, just as a caller
      // reading the terminal has to join them. It is paused, so an unfinished piece cannot stay
      // hidden in rest.
      auto b = dec.decode(a.rest + all.substr(cut), true);
      Names got = termtest::names(a.events);
      for (const auto& n : termtest::names(b.events))
        got.push_back(n);
      // The first byte is left out of the message because ESC would start a sequence in the
      // terminal that shows it.
      EXPECT_EQ(got, Names{"k"}) << r.reply.substr(1) << " cut at " << cut;
    }
  }
}

// Nothing is given until the end marker has come; up to then the start marker and the text stay in
// rest together, paused or not. ESC [ 2 is held through a pause as well, unlike ESC [ 1 ;, because
// it may be the start marker: broken up, it would let the pasted text arrive as typed keys.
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
  // The text ends in a three-byte character, so some cuts fall inside it as well as inside the
  // markers; its bytes must join again unchanged.
  const std::string all = "\33[200~" + text + "\33[201~k";
  for (std::size_t cut = 1; cut < all.size(); ++cut) {
    // The first cut leaves only ESC, which a pause would turn into the Esc key, so pauses begin
    // with the third byte, when ESC [ 2 is there.
    auto a = dec.decode(all.substr(0, cut), cut > 2);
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
  // Neither call is paused, so it is the last byte that completes the character, not a time-out.
  auto second = dec.decode(first.rest + "\xac", false);
  EXPECT_EQ(termtest::names(second.events), Names{"U+20AC"});
  EXPECT_EQ(second.rest, "");
  // And so does a key sequence.
  auto a = dec.decode("\33[1", false);
  auto b = dec.decode(a.rest + ";5A", false);
  EXPECT_EQ(termtest::names(b.events), Names{"Ctrl+Up"});
}

// Uses a description of its own instead of the ANSI one, to show which entries are taken as
// sequences and that they work beside the built-in forms.
TEST(NewKeyDecoder, TakesSequencesFromTheDescription) {
  Terminfo ti;
  ti.Strings["kf1"] = "\33[11~";  // also known by number: the description wins either way
  ti.Strings["kf2"] = "\33xyz";   // only the description knows this one
  ti.Strings["kcbt"] = "\33[Z";   // Shift+Tab
  ti.Strings["kdch1"] = "\177";   // one byte: left to the byte decoder
  ti.Strings["kcuu1"] = "k";      // not an escape sequence: left out
  keyDecoder dec = newKeyDecoder(ti);
  // Three of the five entries are kept: kf1, kf2 and kcbt.
  EXPECT_EQ(dec.seqs.size(), 3u);
  // The first four bytes match F2 at once; the three after them are only a beginning of it, and
  // wait because a known sequence starts that way.
  auto d = dec.decode("\33xyz\33xy", false);
  EXPECT_EQ(termtest::names(d.events), Names{"F2"});
  EXPECT_EQ(d.rest, "\33xy");  // could still become F2
  // With the pause the match can no longer be completed, so the same bytes fall back to Alt+x and
  // y.
  d = dec.decode("\33xy", true);
  EXPECT_EQ(termtest::names(d.events), (Names{"Alt+x", "y"}));
  // The entries left out do not change what the plain bytes mean: 0x7f stays Backspace though the
  // description lists it under kdch1, and k stays a letter.
  d = dec.decode("\177k", false);
  EXPECT_EQ(termtest::names(d.events), (Names{"Backspace", "k"}));
}

}  // namespace
}  // namespace term
