// session_soak [SECONDS] [FIRST_SEED]: random editing sessions of 5,000 events each, seed after
// seed, every other one with long lines wrapped and every other one in bursts of keys, each drawn
// once, for as long as asked (60 seconds unless told). The first failing seed is shrunk to its
// shortest failing events and printed; the exit code is then 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/session.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  constexpr int events = 5000;
  const auto start = std::chrono::steady_clock::now();
  long runs = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
         seconds) {
    const testsupport::session s = testsupport::randomSession(seed, events, seed % 2 == 0);
    // Bursts on every other pair of seeds, so that wrapped sessions come in both ways.
    const std::uint64_t bursts = seed % 4 < 2 ? 0 : seed;
    auto fails = [&](const testsupport::session& t) { return testsupport::check(t, bursts); };
    if (const auto failed = fails(s)) {
      std::printf("seed %llu fails: %s\n", static_cast<unsigned long long>(seed), failed->c_str());
      const testsupport::session small = testsupport::shrink(
          s, [&](const testsupport::session& t) { return fails(t).has_value(); });
      std::printf("shortest failing events (%s keys%s): %s\n",
                  small.keys == editor::KeysWordStar ? "wordstar" : "modern",
                  small.wrap ? ", lines wrapped" : "", testsupport::describe(small.events).c_str());
      return 1;
    }
    ++runs;
    ++seed;
  }
  std::printf("%ld sessions of %d events passed (seeds up to %llu)\n", runs, events,
              static_cast<unsigned long long>(seed - 1));
  return 0;
}
