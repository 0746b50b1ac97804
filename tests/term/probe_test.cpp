/*
 * Checks how a terminal's replies are told apart from keystrokes and what is concluded from them.
 * Scripted bytes go either straight into an answerReader or through a FakeTTY into probe; both
 * give a result with the parsed answers and the typed bytes left over. The reply to the device
 * attributes question ends the exchange, so the tests turn on what comes before it, after it, or
 * instead of it. layoutFrom and terminalColors are then tested from tables of ready values,
 * without any bytes.
 */
#include "term/probe.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/utf8.h"
#include "fake_tty.h"
#include "screen/screen.h"

namespace term {
namespace {

// What terminals answer to the questions, each with its own defaults under a virtual X server.
const std::string xtermAnswers =  // xterm 379
    "\33P1$r2 q\33\\\33[?1036;2$y\33[?1039;2$y\33[>4;0m\33P1$r0;38:2::1:2:3m\33\\"
    "\33[?64;1;2;6;9;15;16;17;18;21;22;28c";
// The kitty flags are reported as 0, which must stay distinct from no report at all, and the
// trailing empty parameter in the last reply must not keep it from counting as device attributes.
const std::string kittyAnswers =  // kitty 0.26
    "\33[?0u\33P1$r1 q\33\\\33[?1036;0$y\33[?1039;0$y\33P1$r38:2:1:2:3m\33\\\33[?62;c";
const std::string urxvtAnswers = "\33[?1036;0$y\33[?1039;0$y\33[?1;2c";  // rxvt-unicode 9.30

// A field by field account of the answers, so that a failing case shows what differs.
std::string account(const termAnswers& a) {
  // A question without an answer prints as "-", so it can't pass for an answer of 0, nor for the
  // -1 that stands for a modifyOtherKeys reply without a level.
  auto opt = [](const std::optional<int>& v) { return v ? std::to_string(*v) : "-"; };
  std::string s = std::string(a.attributes ? "DA" : "no DA") + " kitty " + opt(a.kittyFlags) +
                  " cursor " + opt(a.cursorStyle) + " 1036 " + opt(a.metaEsc) + " 1039 " +
                  opt(a.altEsc) + " otherKeys " + opt(a.otherKeys) + " colours " +
                  std::to_string(a.colors);
  // Mode 2027 and the probe widths are added only when present: most expected strings stay short,
  // and an unexpected value still makes the comparison fail.
  if (a.graphemes) s += " 2027 " + opt(a.graphemes);
  if (!a.probed.empty()) {
    s += " probed";
    for (int w : a.probed)
      s += " " + std::to_string(w);
  }
  return s;
}

TEST(AnswerReader, TakesTheAnswersApartFromTheKeys) {
  struct {
    const char* name;
    std::string in;
    // Bytes that are no answer must come back unchanged and in order:
    // "a\33[A\33[?5u\33OPb\33[?6c\33[Bc" loses the two replies, sets the kitty flags to 5 and
    // leaves "a\33[A\33OPb\33[Bc". A cursor report gives a width as its column less one, so
    // columns 3, 2, 5, 3 become 2 1 4 2. Four reports are taken; a fifth of the same form is a
    // key.
    std::string answers, typed;
  } cases[] = {
      {"xterm", xtermAnswers, "DA kitty - cursor 2 1036 2 1039 2 otherKeys 0 colours 16777216", ""},
      {"kitty", kittyAnswers, "DA kitty 0 cursor 1 1036 0 1039 0 otherKeys - colours 16777216", ""},
      {"urxvt", urxvtAnswers, "DA kitty - cursor - 1036 0 1039 0 otherKeys - colours 0", ""},
      {"the device attributes alone (st, tmux)", "\33[?6c",
       "DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0", ""},
      {"rendition reports with the colour in other forms", "\33P1$r0;38;2;1;2;3;48;5;4m\33\\",
       "no DA kitty - cursor - 1036 - 1039 - otherKeys - colours 16777216", ""},
      {"keys typed before, among and after the answers", "a\33[A\33[?5u\33OPb\33[?6c\33[Bc",
       "DA kitty 5 cursor - 1036 - 1039 - otherKeys - colours 0", "a\33[A\33OPb\33[Bc"},
      {"an Esc typed just before an answer", "\33\33[?1;2c",
       "DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0", "\33"},
      {"Alt+Shift+P is no device control string", "\33P\33[?1;2c",
       "DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0", "\33P"},
      {"a request refused", "\33P0$r\33\\\33[?1;2c",
       "DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0", ""},
      {"256 colours read back, modifyOtherKeys without a level", "\33P1$r38;5;16m\33\\\33[>4m",
       "no DA kitty - cursor - 1036 - 1039 - otherKeys -1 colours 256", ""},
      {"a rendition report without the colour", "\33P1$r0;30m\33\\",
       "no DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0", ""},
      {"a steady underline, with the marks the other way round", "\33P0$r4 q\33\\",
       "no DA kitty - cursor 4 1036 - 1039 - otherKeys - colours 0", ""},
      {"sequences no terminal answers with", "\33[?u2\33[>5;1m\33[?1036$y",
       "no DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0", "\33[?u2\33[>5;1m\33[?1036$y"},
      {"a cut sequence at the end is typed", "x\33[1;",
       "no DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0", "x\33[1;"},
      {"tmux: the probe clusters measured, grapheme cluster mode unknown",
       "\33[24;3R\33[24;2R\33[24;5R\33[24;3R\33[?1;2c",
       "DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0 probed 2 1 4 2", ""},
      {"grapheme cluster mode reported reset, and a Shift+F3 after the probes",
       "\33[?2027;2$y\33[1;3R\33[1;3R\33[1;3R\33[1;2R\33[1;2R\33[?62c",
       "DA kitty - cursor - 1036 - 1039 - otherKeys - colours 0 2027 2 probed 2 2 2 1", "\33[1;2R"},
  };
  for (const auto& c : cases) {
    // Whole, and a byte at a time: an answer cut anywhere is put together again.
    for (bool bytewise : {false, true}) {
      answerReader r;
      if (bytewise) {
        // The view covers a loop variable that is gone after each turn, so feed has to take what
        // it needs before it returns.
        for (char b : c.in)
          r.feed(std::string_view(&b, 1));
      } else {
        r.feed(c.in);
      }
      // Several cases never reach the device attributes, and "x\33[1;" ends inside a sequence;
      // finish says that no more bytes will come, so the result is read after it.
      r.finish();
      const char* how = bytewise ? "a byte at a time" : "whole";
      EXPECT_EQ(account(r.result().answers), c.answers) << c.name << ", " << how;
      EXPECT_EQ(r.result().typed, c.typed) << c.name << ", " << how;
    }
  }
}

// The probes count in order: a first width of 2 instead of 4 means zwjJoins, a second of 2 instead
// of 1 vs16Wide, a third of 2 instead of 4 modifierJoins, a fourth of 1 instead of 2 firstOnly. A
// missing width leaves xterm's way for that flag. Modes 2 and 3 settle the layout whatever the
// probes took, while 0, 4 and no report leave it to them.
TEST(LayoutFrom, TheTerminalsModeElseWhatTheProbesTook) {
  auto answered = [](std::optional<int> mode, std::vector<int> probed) {
    termAnswers a;
    a.attributes = true;
    a.graphemes = mode;
    a.probed = std::move(probed);
    return a;
  };
  using L = base::unicode::clusterLayout;
  struct {
    const char* name;
    termAnswers a;
    L want;
  } cases[] = {
      {"nothing said: xterm's way", answered(std::nullopt, {}), L{}},
      {"xterm", answered(0, {4, 1, 4, 2}), L{}},
      {"tmux", answered(std::nullopt, {2, 1, 4, 2}), L{.zwjJoins = true}},
      {"a terminal that joins every emoji sequence", answered(std::nullopt, {2, 2, 2, 2}),
       L{.zwjJoins = true, .vs16Wide = true, .modifierJoins = true}},
      {"a cluster in one cell without the mode", answered(4, {2, 2, 2, 1}),
       L{.zwjJoins = true, .vs16Wide = true, .modifierJoins = true, .firstOnly = true}},
      {"grapheme cluster mode reset, the screen sets it", answered(2, {4, 1, 4, 2}),
       L{.vs16Wide = true, .firstOnly = true}},
      {"grapheme cluster mode set for good", answered(3, {}),
       L{.vs16Wide = true, .firstOnly = true}},
      {"some probes unanswered", answered(std::nullopt, {2}), L{.zwjJoins = true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(layoutFrom(c.a), c.want) << c.name;
}

TEST(AnswerReader, AfterTheDeviceAttributesAllIsTyped) {
  answerReader r;
  // One feed holds both the closing reply and a well-formed kitty report, so the reader has to
  // switch to typed bytes in the middle of a chunk, not just at the next feed.
  r.feed("\33[?62c\33[?0u");
  EXPECT_TRUE(r.done());
  r.feed("\33[?1036;1$y");
  r.finish();
  EXPECT_FALSE(r.result().answers.kittyFlags.has_value());
  EXPECT_EQ(r.result().typed, "\33[?0u\33[?1036;1$y");
}

using std::chrono::milliseconds;
using clock_type = std::chrono::steady_clock;

TEST(Probe, AsksOnceAndStopsAtTheDeviceAttributes) {
  termtest::FakeTTY dev;
  // The device attributes reply is cut after "\33[", so probe has to carry the partial sequence
  // over from one read to the next.
  dev.input("\33[?1036;2$y\33[");
  dev.input("?1;2ck");
  const auto t0 = clock_type::now();
  auto r = probe(dev, std::chrono::seconds(10));
  // Far below the ten second limit, which shows that the reply ended the wait and not the clock.
  EXPECT_LT(clock_type::now() - t0, std::chrono::seconds(5));
  // Comparing the whole list also demands that the questions go out in a single write.
  EXPECT_EQ(dev.writes(), std::vector<std::string>{std::string(probeQueries)});
  EXPECT_TRUE(r.answers.attributes);
  EXPECT_EQ(r.answers.metaEsc, 2);
  EXPECT_EQ(r.typed, "k");
}

// The clusters the layout is read from are the ones drawn, in that order, each from the start of
// a row and followed by the question for the cursor's position, on the alternate screen.
TEST(Probe, DrawsTheProbeClustersInOrder) {
  const std::string_view q = probeQueries;
  std::size_t at = q.find("\33[?1049h");
  ASSERT_NE(at, std::string_view::npos);
  for (std::u32string_view probe : clusterProbes) {
    const std::string drawn = "\r" + base::utf8::encode(probe) + "\33[6n";
    // Searching from the end of the previous match is what enforces the order; other bytes may
    // stand between the clusters.
    const std::size_t next = q.find(drawn, at);
    ASSERT_NE(next, std::string_view::npos) << drawn;
    at = next + drawn.size();
  }
  // The 12 bytes are the return (1), the erasing of the row (3) and the switch back from the
  // alternate screen (8), directly after the last question.
  EXPECT_EQ(q.substr(at, 12), "\r\33[K\33[?1049l");
}

TEST(Probe, ATerminalThatAnswersNothingCostsTheLimitOnce) {
  termtest::FakeTTY dev;
  dev.input("q");
  const auto t0 = clock_type::now();
  auto r = probe(dev, milliseconds(120));
  const auto took = clock_type::now() - t0;
  // The lower bound shows that the typed "q" doesn't end the wait early, the upper one that the
  // limit isn't spent again for each question.
  EXPECT_GE(took, milliseconds(120));
  EXPECT_LT(took, milliseconds(1000));
  EXPECT_FALSE(r.answers.attributes);
  EXPECT_EQ(r.typed, "q");
}

TEST(Probe, AFailingDeviceEndsItAtOnce) {
  termtest::FakeTTY dev;
  dev.failReads(base::Error{base::ErrorKind::Other, "the terminal was closed"});
  const auto t0 = clock_type::now();
  auto r = probe(dev, std::chrono::seconds(10));
  EXPECT_LT(clock_type::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(r.answers.attributes);
  termtest::FakeTTY mute;
  mute.failWrites(base::Error{base::ErrorKind::Other, "broken pipe"});
  // probe returns no error: a failed write shows only as answers without device attributes.
  EXPECT_FALSE(probe(mute, std::chrono::seconds(10)).answers.attributes);
}

// A non-empty noColor wins over everything, even when it is "0"; an empty one counts as unset.
// colorTerm counts for "truecolor" and "24bit" but not for "yes". The term needs the dash in its
// ending, so "256color" alone stays at 16 colours, and an answer can raise what the name promises,
// as from 256 to direct.
TEST(TerminalColors, FromTheEnvironmentAndTheAnswers) {
  struct {
    const char *noColor, *colorTerm, *term;
    std::intptr_t answered, want;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0, screen::Colors16},
      {"", nullptr, "xterm", 0, screen::Colors16},
      {"0", "truecolor", "xterm-direct", screen::ColorsDirect, 0},
      {nullptr, "truecolor", "xterm", 0, screen::ColorsDirect},
      {nullptr, "24bit", "xterm", 0, screen::ColorsDirect},
      {nullptr, "yes", "xterm", 0, screen::Colors16},
      {nullptr, nullptr, "xterm-direct", 0, screen::ColorsDirect},
      {nullptr, nullptr, "tmux-256color", 0, screen::Colors256},
      {nullptr, nullptr, "xterm-256color", screen::ColorsDirect, screen::ColorsDirect},
      {nullptr, nullptr, "xterm", screen::Colors256, screen::Colors256},
      {nullptr, nullptr, "256color", 0, screen::Colors16},
  };
  for (const auto& c : cases) {
    // Null pointers are replaced by "-" in the message, since streaming a null C string is
    // undefined.
    EXPECT_EQ(terminalColors(c.noColor, c.colorTerm, c.term, c.answered), c.want)
        << (c.noColor ? c.noColor : "-") << " " << (c.colorTerm ? c.colorTerm : "-") << " "
        << (c.term ? c.term : "-") << " " << c.answered;
  }
}

}  // namespace
}  // namespace term
