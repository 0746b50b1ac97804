// The start-up exchange with a byte-stream terminal: a few questions in one write, answered (or
// not) within a moment, that tell the screen which of the terminal's own modes to set and how to
// give each back, and how the terminal lays out characters of several code points (a few drawn
// on its alternate screen, each followed by a question for the cursor's position). Every terminal
// answers the primary device attributes, and answers in order, so that answer, asked last, says
// that no other is coming; one that answers nothing at all costs the time limit once.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/grapheme.h"
#include "term/tty.h"

namespace term {

// What the terminal said of itself. A field left empty is a question it did not answer.
struct termAnswers {
  bool attributes = false;         // the device attributes came back
  std::optional<int> kittyFlags;   // the kitty keyboard protocol's flags in force
  std::optional<int> cursorStyle;  // the cursor's DECSCUSR number
  // The reports of private modes 1036 (Meta sends Esc) and 1039 (Alt sends Esc): 0 a mode the
  // terminal does not know, 1 set, 2 reset, 3 set for good, 4 reset for good.
  std::optional<int> metaEsc, altEsc;
  // xterm's modifyOtherKeys level; -1 when the answer named no level.
  std::optional<int> otherKeys;
  // Colours it showed as asked: screen::Colors256 or screen::ColorsDirect; 0 when it said nothing.
  std::intptr_t colors = 0;
  // The report of private mode 2027, grapheme cluster mode (numbered as metaEsc's).
  std::optional<int> graphemes;
  // The columns each of the probe clusters took when drawn, in the order of clusterProbes (a
  // cursor position report after each), as far as the terminal answered.
  std::vector<int> probed;
};

// The clusters drawn once at the start to see how the terminal lays them out: two emoji joined by
// a ZWJ, a narrow emoji with its emoji variation selector, an emoji with a skin tone, and a
// Devanagari consonant with its spacing vowel sign.
extern const std::u32string_view clusterProbes[4];

// The layout a terminal's answers show: its grapheme cluster mode where it has one (which the
// screen then sets, if it is not set already), else what the probes measured; xterm's way when
// the terminal said nothing.
base::unicode::clusterLayout layoutFrom(const termAnswers& a);

// What the exchange brought: the answers, and the bytes that came with them and are none (keys
// the user typed already), in the order they came, for the screen to decode first.
struct probeResult {
  termAnswers answers;
  std::string typed;
};

// The questions, in the one write that asks them.
extern const std::string_view probeQueries;

// answerReader takes the terminal's bytes apart into answers and typed input. A sequence cut at
// the end of one feed is completed by the next.
class answerReader {
 public:
  void feed(std::string_view bytes);
  // finish is the end of the wait: a sequence still cut is the user's input.
  void finish();
  // done: the device attributes came, so no answer is to follow.
  bool done() const { return result_.answers.attributes; }
  const probeResult& result() const { return result_; }
  probeResult take() { return std::move(result_); }

 private:
  // answer takes one answer at the front of s; it returns the bytes it used, 0 when s does not
  // begin with an answer, or npos when s could still become one with more bytes.
  std::size_t answer(std::string_view s);

  probeResult result_;
  std::string held_;  // a sequence cut at the end of the last feed
};

// probe writes the questions to dev and reads what comes back until the device attributes do or
// the time limit has passed. A failed write or read ends it early, with what came so far.
probeResult probe(tty& dev, std::chrono::milliseconds limit);

// How many colours a terminal shows: 0 when NO_COLOR holds a value; else direct colour when
// COLORTERM says truecolor or 24bit, the terminal's name ends in -direct, or it showed direct
// colour when asked (answered); 256 when the name ends in -256color or it showed those; 16
// otherwise. A null pointer is a variable that is not set.
std::intptr_t terminalColors(const char* noColor, const char* colorTerm, const char* termName,
                             std::intptr_t answered);

}  // namespace term
