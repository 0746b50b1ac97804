// Random editing sessions: whatever a user does, the cursor stays in view, every frame is the one
// a fresh editor would draw, and undo and redo walk the whole way back and forth; keys that come
// in bursts, handled before one frame, leave what they leave one a frame; and the record the
// termination watcher writes from is always the document as it stands.
#include <gtest/gtest.h>

#include "support/session.h"

namespace testsupport {
namespace {

// fails reports a failing session with the shortest run of its events that still fails.
void fails(std::uint64_t seed, const session& s, const std::string& failed,
           const std::function<std::optional<std::string>(const session&)>& run) {
  const session small = shrink(s, [&](const session& t) { return run(t).has_value(); });
  ADD_FAILURE() << "seed " << seed << ": " << failed << "\nthe shortest failing events ("
                << (small.keys == editor::KeysWordStar ? "wordstar" : "modern")
                << " keys): " << describe(small.events) << "\n"
                << run(small).value_or("(passes alone)");
}

TEST(Session, RandomEventsKeepWhatMustAlwaysHold) {
  // A few thousand events in all; tests/soak runs longer sessions. Every other session comes in
  // bursts, each drawn once: what a frame shows is then also what is left of the rows and the
  // parts around them that it did not draw again.
  for (const bool wrap : {false, true}) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      const session s = randomSession(seed, 400, wrap);
      const std::uint64_t bursts = seed % 2 ? 0 : seed;
      auto run = [&](const session& t) { return check(t, bursts); };
      if (const auto failed = run(s)) {
        fails(seed, s, (wrap ? "lines wrapped: " : "") + *failed, run);
      }
    }
  }
}

TEST(Session, BurstsLeaveWhatOneEventAFrameLeaves) {
  for (std::uint64_t seed = 11; seed <= 16; ++seed) {
    const session s = randomSession(seed, 300);
    auto run = [&](const session& t) { return sameInBursts(t, seed); };
    if (const auto failed = run(s)) fails(seed, s, *failed, run);
  }
}

TEST(Session, TheWatchersRecordIsTheDocumentAsItStands) {
  for (std::uint64_t seed = 21; seed <= 24; ++seed) {
    const session s = randomSession(seed, 300);
    for (const std::uint64_t bursts : {std::uint64_t{0}, seed}) {
      auto run = [&](const session& t) { return lastCopyHolds(t, bursts); };
      if (const auto failed = run(s)) fails(seed, s, *failed, run);
    }
  }
}

}  // namespace
}  // namespace testsupport
