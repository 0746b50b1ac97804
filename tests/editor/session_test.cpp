// Random editing sessions: whatever a user does, the cursor stays in view, every frame is the one
// a fresh editor would draw, and undo and redo walk the whole way back and forth.
#include <gtest/gtest.h>

#include "support/session.h"

namespace testsupport {
namespace {

TEST(Session, RandomEventsKeepWhatMustAlwaysHold) {
  // A few thousand events in all; tests/soak runs longer sessions.
  for (const bool wrap : {false, true}) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      const session s = randomSession(seed, 400, wrap);
      if (const auto failed = check(s)) {
        const session small = shrink(s);
        ADD_FAILURE() << "seed " << seed << (wrap ? ", lines wrapped" : "") << ": " << *failed
                      << "\nthe shortest failing events ("
                      << (small.keys == editor::KeysWordStar ? "wordstar" : "modern")
                      << " keys): " << describe(small.events) << "\n"
                      << check(small).value_or("(passes alone)");
      }
    }
  }
}

}  // namespace
}  // namespace testsupport
