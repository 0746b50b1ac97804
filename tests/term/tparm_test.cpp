/*
 * Pins down the built-in ANSI terminal record and TParm, which expands a terminfo capability
 * string and its integer parameters into the bytes to send. Most tests hand a table of cases to
 * check, which compares each expansion whole; the built-in capability cases take their strings
 * from ANSI() itself, so a wrong edit to one of those strings shows up there too. Many rows feed
 * malformed strings, and the wanted text fixes what TParm drops and what it keeps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "term/terminfo.h"

namespace term {
namespace {

TEST(ANSI, HoldsTheBuiltInEntry) {
  Terminfo ti = ANSI();
  EXPECT_EQ(ti.Names, (std::vector<std::string>{"ansi", "the editors' ANSI/VT100"}));
  EXPECT_EQ(ti.number("cols"), 80);
  EXPECT_EQ(ti.number("lines"), 24);
  // Adding a string capability to the built-in entry, or removing one, must change this count.
  EXPECT_EQ(ti.Strings.size(), 46u);
  EXPECT_EQ(ti.string("cup"), "\33[%i%p1%d;%p2%dH");
  EXPECT_EQ(ti.string("kbs"), "\177");
  EXPECT_EQ(ti.string("kcbt"), "\33[Z");
  EXPECT_EQ(ti.string("BE"), "\33[?2004h");  // bracketed paste on
  // Absent capabilities read as nothing.
  EXPECT_EQ(ti.string("kf13"), "");
  // An absent number reads as 0, so a caller cannot tell it from a stored zero.
  EXPECT_EQ(ti.number("colors"), 0);
}

// A caller may edit the record it gets; storage shared between calls would let this edit reach the
// next one.
TEST(ANSI, EachCallIsAFreshRecord) {
  Terminfo a = ANSI();
  a.Strings["cup"] = "changed";
  EXPECT_EQ(ANSI().string("cup"), "\33[%i%p1%d;%p2%dH");
}

// A want holding a NUL must be built with a length, as a plain literal would end there.
struct Case {
  const char* name;
  std::string s;
  std::vector<std::int64_t> params;
  std::string want;
};

// Rows share one EXPECT line, so the name and string in the message tell which one failed.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(TParm(c.s, c.params), c.want) << c.name << ": " << c.s;
  }
}

// The colour number picks the form: 0 to 7 add to 30 (background 40), 8 to 15 add their excess
// over 8 to 90 (background 100), so setaf 12 gives 94, and 16 is the first to use the indexed
// form.
TEST(TParm, BuiltInCapabilities) {
  Terminfo ti = ANSI();
  const std::string cup = ti.string("cup"), setaf = ti.string("setaf"), setab = ti.string("setab");
  check({
      {"cup counts from 1", cup, {4, 9}, "\33[5;10H"},
      {"cup at the origin", cup, {0, 0}, "\33[1;1H"},
      {"setaf dark", setaf, {1}, "\33[31m"},
      {"setaf 0", setaf, {0}, "\33[30m"},
      {"setaf bright", setaf, {12}, "\33[94m"},
      {"setaf 8", setaf, {8}, "\33[90m"},
      {"setaf 15", setaf, {15}, "\33[97m"},
      {"setaf 256-colour", setaf, {200}, "\33[38;5;200m"},
      {"setab dark", setab, {4}, "\33[44m"},
      {"setab bright", setab, {9}, "\33[101m"},
      {"setab 256-colour", setab, {16}, "\33[48;5;16m"},
      {"setrgbf", ti.string("setrgbf"), {170, 85, 0}, "\33[38;2;170;85;0m"},
      {"setrgbb", ti.string("setrgbb"), {0, 0, 255}, "\33[48;2;0;0;255m"},
      {"a frame begins", ti.string("Sync"), {1}, "\33[?2026h"},
      {"a frame ends", ti.string("Sync"), {2}, "\33[?2026l"},
  });
}

TEST(TParm, PlainTextAndDelays) {
  check({
      {"no operations", "\33[H\33[2J", {}, "\33[H\33[2J"},
      {"a lone final %", "abc%", {}, "abc%"},
      {"%% is one %", "100%%", {}, "100%"},
      {"a delay vanishes", "a$<5>b", {}, "ab"},
      {"a delay with a star", "$<5*/>x", {}, "x"},
      {"no closing >", "a$<5b", {}, "a$<5b"},
      {"$ alone", "$x", {}, "$x"},
  });
}

// The top of the stack is the right operand: 3 then 5 under %- gives -2. Division truncates
// towards zero, and %c keeps the low byte, so 321 (256 + 65) prints A.
TEST(TParm, StackParametersAndVariables) {
  check({
      {"subtraction", "%p1%p2%-%d", {3, 5}, "-2"},
      {"division by 0", "%p1%{0}%/%d", {7}, "0"},
      {"remainder by 0", "%p1%{0}%m%d", {7}, "0"},
      {"division truncates", "%{-7}%{2}%/%d", {}, "-3"},
      {"remainder keeps a's sign", "%{-7}%{2}%m%d", {}, "-1"},
      {"multiply and add", "%p1%p2%*%{1}%+%d", {6, 7}, "43"},
      {"bitwise", "%{12}%{10}%&%d %{12}%{10}%|%d %{12}%{10}%^%d", {}, "8 14 6"},
      {"comparisons", "%{1}%{2}%<%d%{1}%{2}%>%d%{2}%{2}%=%d", {}, "101"},
      {"logic", "%{1}%{0}%A%d%{1}%{0}%O%d%{0}%!%d", {}, "011"},
      {"complement", "%{0}%~%d", {}, "-1"},
      {"missing parameters are 0", "%p9%d", {1}, "0"},
      {"a tenth parameter is ignored", "%p1%d", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "1"},
      {"%i adds 1 to p1 and p2 only", "%i%p1%d %p2%d %p3%d", {1, 2, 3}, "2 3 3"},
      {"%p0 drops only %p", "%p0", {}, "0"},
      {"%p at the end", "x%p", {}, "x"},
      {"variables", "%p1%Pa%p2%PZ%gZ%d%ga%d", {4, 5}, "54"},
      {"unset variable is 0", "%gq%d", {}, "0"},
      {"%P before a non-letter changes nothing", "%{3}%P1%d", {}, "3"},
      {"%g before a non-letter", "%g!x", {}, "x"},
      {"%P at the end", "ab%P", {}, "ab"},
      {"character constant", "%'A'%d", {}, "65"},
      {"unclosed character constant", "%'Ab", {}, "Ab"},
      {"%c", "%{65}%c%{321}%c", {}, "AA"},
      {"%c from an empty stack", "%c", {}, std::string(1, '\0')},
      {"empty stack gives 0 or nothing", "[%d][%s][%l%d]", {}, "[0][][0]"},
      {"%l is the length of the text", "%{-123}%l%d", {}, "4"},
      {"%{ without }", "ab%{12cd", {}, "ab"},
      {"%{ not a number", "%{x1}%d", {}, "0"},
      {"%s of a number", "%p1%s", {-42}, "-42"},
  });
}

// The first call must store 7, so that a leaked variable would print 7 in the second.
TEST(TParm, VariablesDoNotOutliveACall) {
  EXPECT_EQ(TParm("%{7}%Pa%ga%d", {}), "7");
  EXPECT_EQ(TParm("%ga%d", {}), "0");
}

// Skipping a branch must count nested %? and %; or the inner %e would be taken for the outer one
// and {0, 1} would give B instead of C.
TEST(TParm, Conditionals) {
  check({
      {"then", "%?%p1%t yes%e no%;!", {1}, " yes!"},
      {"else", "%?%p1%t yes%e no%;!", {0}, " no!"},
      {"no else", "%?%p1%tyes%;!", {0}, "!"},
      {"else-if chain", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {2}, "two"},
      {"else-if fallthrough", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {5}, "other"},
      {"nested skipped as a whole", "%?%p1%t%?%p2%tA%eB%;%eC%;.", {0, 1}, "C."},
      {"nested taken", "%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 0}, "B."},
      {"%% pairs are not marks", "%?%p1%t%%;x%;y", {0}, "y"},
      {"no end mark skips the rest", "a%?%p1%tb", {0}, "a"},
  });
}

// The colon keeps the - and + flags apart from the operators %- and %+. A refused width still pops
// its value: with {1, 2}, %1000d consumes 2 and the next %d prints 1.
TEST(TParm, FormattedOutput) {
  check({
      {"width", "%p1%5d", {42}, "   42"},
      {"left", "%p1%:-5d|", {42}, "42   |"},
      {"plus", "%p1%:+d", {42}, "+42"},
      {"space", "%p1% d", {42}, " 42"},
      {"zero padding", "%p1%05d", {42}, "00042"},
      {"zero padding after the sign", "%p1%05d", {-42}, "-0042"},
      {"precision", "%p1%.3d", {7}, "007"},
      {"precision and width", "%p1%6.3d", {7}, "   007"},
      {"four digits give nothing", "[%p1%1000d]", {42}, "[]"},
      {"still popped", "%p1%p2%1000d%d", {1, 2}, "1"},
      {"three digits is fine", "%p1%003d", {5}, "005"},
      {"octal", "%p1%o %p1%#o", {8}, "10 010"},
      {"hex", "%p1%x %p1%X %p1%#x %p1%#X", {255}, "ff FF 0xff 0XFF"},
      {"negative in every base", "%p1%x %p1%o", {-255}, "-ff -377"},
      {"text width", "%p1%5s|", {12}, "   12|"},
      {"text precision", "%p1%.2s", {12345}, "12"},
      {"no conversion byte", "%5z", {}, "z"},
      {"unknown operation", "a%yb", {}, "ab"},
      {"flag at the end", "a%:", {}, "a"},
  });
}

}  // namespace
}  // namespace term
