/*
 * Checks how text is cut into clusters and how many terminal columns a cluster takes under four
 * layouts. The first test feeds a segmenter code point by code point and compares the joined
 * clusters with a table, then tries an overlong run of marks. The second hands whole clusters
 * straight to clusterColumns, so a segmenting error cannot disturb its results.
 */
#include "base/grapheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"

namespace base::unicode {
namespace {

// The clusters of a text, each as UTF-8, joined by "|".
std::string split(std::u32string_view text) {
  // The segmenter remembers what came before, so each text needs a fresh one and must be fed once,
  // in order.
  segmenter s;
  std::string out;
  for (char32_t r : text) {
    // The call to starts comes before the test of out on purpose: && would otherwise skip it for
    // the first code point, and the segmenter would never see that one. For e, U+0301, x the
    // separator is written only before x.
    if (s.starts(r) && !out.empty()) out += '|';
    base::utf8::append(out, r);
  }
  return out;
}

TEST(Graphemes, ClustersAreWhatAReaderSees) {
  struct {
    const char* name;
    std::u32string text;
    const char* want;
  } cases[] = {
      {"a letter and its accent", U"e\u0301x", "e\u0301|x"},
      {"Vietnamese, two marks on a letter", U"Tie\u0302\u0301ng", "T|i|e\u0302\u0301|n|g"},
      {"Devanagari: a virama stays with its consonant, a vowel sign with its own",
       U"\u0928\u092E\u0938\u094D\u0924\u0947", "\u0928|\u092E|\u0938\u094D|\u0924\u0947"},
      {"a spacing vowel sign", U"\u0915\u093F", "\u0915\u093F"},
      {"Thai vowels and tone marks", U"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35",
       "\u0E2A|\u0E27\u0E31|\u0E2A|\u0E14\u0E35"},
      {"a Hangul syllable in jamo, then one precomposed", U"\u1112\u1161\u11AB\uD55C",
       "\u1112\u1161\u11AB|\uD55C"},
      {"an emoji family held by joiners", U"\U0001F468\u200D\U0001F469\u200D\U0001F467!",
       "\U0001F468\u200D\U0001F469\u200D\U0001F467|!"},
      {"flags in pairs, a lone indicator after them",
       U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EB",
       "\U0001F1EB\U0001F1F7|\U0001F1E9\U0001F1EA|\U0001F1EB"},
      {"a skin tone and a presentation selector", U"\U0001F44D\U0001F3FD\u2764\uFE0F",
       "\U0001F44D\U0001F3FD|\u2764\uFE0F"},
      {"a tag sequence", U"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
       "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
      {"a joiner after a letter joins nothing to it", U"a\u200Db\u200D\U0001F469",
       "a\u200D|b\u200D|\U0001F469"},
      {"format characters stand alone", U"a\u200Bb\u00ADc\u202Ed\uFEFFe\u2060f",
       "a|\u200B|b|\u00AD|c|\u202E|d|\uFEFF|e|\u2060|f"},
      {"a prepended sign stands alone too", U"\u0600\u0661", "\u0600|\u0661"},
      {"a mark with nothing before it, and after a tab", U"\u0301a\t\u0301", "\u0301|a|\t|\u0301"},
      {"CR LF", U"a\r\nb", "a|\r\n|b"},
      {"no characters: surrogates and values beyond Unicode",
       U"a\xDC80\u0301" + std::u32string(1, 0x110041) + U"\u0301",
       "a|\xEF\xBF\xBD|\u0301|\xEF\xBF\xBD|\u0301"},
  };
  // A surrogate and the value 0x110041 are expected as the bytes EF BF BD, the replacement
  // character, and the mark after each of them as a cluster of its own.
  for (const auto& c : cases)
    EXPECT_EQ(split(c.text), c.want) << c.name;
  // A run of marks is no character to draw whole: a cluster ends after 32 code points.
  const std::u32string zalgo = U"a" + std::u32string(40, U'\u0301');
  // The text has 41 code points: the first cluster takes the letter and 31 marks, and the 9 marks
  // left over form a second one.
  EXPECT_EQ(split(zalgo),
            base::utf8::encode(zalgo.substr(0, 32)) + "|" + base::utf8::encode(zalgo.substr(32)));
}

TEST(Graphemes, ColumnsUnderEachLayout) {
  // Flags not named here keep their defaults, so each layout differs from xterm only in what it
  // sets. The skin tone shows it: 2 + 2 = 4 columns for xterm and tmux, but 2 where modifierJoins
  // is set or firstOnly counts just the start.
  constexpr clusterLayout xterm{}, tmux{.zwjJoins = true},
      graphemes{.vs16Wide = true, .firstOnly = true},
      kitty{.zwjJoins = true, .vs16Wide = true, .modifierJoins = true};
  // The numbers are in the order of the layouts. The burning heart is 1 + 2 = 3 when nothing
  // joins, 1 when the joiner ties the fire to a narrow heart, and 2 once the selector widens the
  // heart.
  struct {
    const char* name;
    std::u32string cluster;
    int xterm, tmux, graphemes, kitty;
  } cases[] = {
      {"a letter", U"a", 1, 1, 1, 1},
      {"a letter and two marks", U"e\u0302\u0301", 1, 1, 1, 1},
      {"a consonant and a spacing vowel sign", U"\u0915\u093F", 2, 2, 1, 2},
      {"jamo", U"\u1112\u1161\u11AB", 2, 2, 2, 2},
      {"a wide character", U"\u65E5", 2, 2, 2, 2},
      {"marks alone, on their stand-in", U"\u0301\u0302", 1, 1, 1, 1},
      {"a family", U"\U0001F468\u200D\U0001F469\u200D\U0001F467", 6, 2, 2, 2},
      {"a heart on fire, narrow at its start", U"\u2764\uFE0F\u200D\U0001F525", 3, 1, 2, 2},
      {"a presentation selector", U"\u2764\uFE0F", 1, 1, 2, 2},
      {"the selector on a wide emoji", U"\u231A\uFE0F", 2, 2, 2, 2},
      {"a skin tone", U"\U0001F44D\U0001F3FD", 4, 4, 2, 2},
      {"a flag", U"\U0001F1EB\U0001F1F7", 2, 2, 2, 2},
      {"a keycap", U"1\uFE0F\u20E3", 1, 1, 2, 2},
      {"a kana and its voicing mark, which stands in a wide block", U"\u304B\u3099", 2, 2, 2, 2},
      {"a Yijing hexagram, wide as terminals have it", U"\u4DC0", 2, 2, 2, 2},
      {"a circled number on a black square", U"\u3248", 2, 2, 2, 2},
  };
  for (const auto& c : cases) {
    // The expectations do not stop the test, so one run reports each layout that is off, and the
    // suffix tells which.
    EXPECT_EQ(clusterColumns(c.cluster, xterm), c.xterm) << c.name << " (xterm)";
    EXPECT_EQ(clusterColumns(c.cluster, tmux), c.tmux) << c.name << " (tmux)";
    EXPECT_EQ(clusterColumns(c.cluster, graphemes), c.graphemes) << c.name << " (mode 2027)";
    EXPECT_EQ(clusterColumns(c.cluster, kitty), c.kitty) << c.name << " (all joins)";
  }
}

}  // namespace
}  // namespace base::unicode
