// Lookups in the generated tables (unicode_tables.cpp).
#include <algorithm>
#include <span>

#include "base/unicode.h"

namespace base::unicode::tables {

extern const range letterOrDigitRanges[];
extern const caseRun lowerRuns[];
extern const caseRun upperRuns[];
extern const std::size_t letterOrDigitCount, lowerCount, upperCount;

namespace {

char32_t mapRuns(std::span<const caseRun> runs, char32_t r) noexcept {
  // The runs are sorted and do not overlap: the only candidate is the last that starts at or
  // before r.
  auto it = std::upper_bound(runs.begin(), runs.end(), r,
                             [](char32_t v, const caseRun& c) { return v < c.first; });
  if (it == runs.begin()) return r;
  --it;
  if (r > it->last || (r - it->first) % it->stride != 0) return r;
  return static_cast<char32_t>(static_cast<std::int32_t>(r) + it->delta);
}

}  // namespace

bool isLetterOrDigit(char32_t r) noexcept {
  std::span<const range> ranges(letterOrDigitRanges, letterOrDigitCount);
  auto it = std::upper_bound(ranges.begin(), ranges.end(), r,
                             [](char32_t v, const range& g) { return v < g.first; });
  return it != ranges.begin() && r <= std::prev(it)->last;
}

char32_t toLowerSimple(char32_t r) noexcept {
  return mapRuns({lowerRuns, lowerCount}, r);
}
char32_t toUpperSimple(char32_t r) noexcept {
  return mapRuns({upperRuns, upperCount}, r);
}

}  // namespace base::unicode::tables
