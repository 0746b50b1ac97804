/*
 * Parses and prints UTC times without any locale or time-zone data. The parsers move one position
 * through the text with digits and expect, then hand the numbers to civil, which checks them
 * against the calendar. A failure at any step gives nullopt, and text left over after the last
 * field is a failure too.
 */
#include <cstdio>

#include "buildinfo/buildinfo.h"

namespace buildinfo {

namespace chr = std::chrono;

namespace {

// Reads exactly n decimal digits at s[at], advancing at; no sign, no spaces.
std::optional<int> digits(std::string_view s, std::size_t& at, std::size_t n) {
  // The position moves only after all n digits are read, so a failure leaves it where it was.
  if (at + n > s.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  at += n;
  return v;
}

bool expect(std::string_view s, std::size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}

Instant civil(int y, int mo, int d, int h, int mi, int sec) {
  const chr::year_month_day ymd{chr::year{y}, chr::month(unsigned(mo)), chr::day(unsigned(d))};
  // ok() refuses dates such as 30 February, and a leap second (sec 60) is refused as well. The
  // values come from digits, so none is negative.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return chr::sys_days{ymd} + chr::hours{h} + chr::minutes{mi} + chr::seconds{sec};
}

}  // namespace

Instant parseRFC3339(std::string_view s) {
  std::size_t at = 0;
  const auto y = digits(s, at, 4);
  if (!y || !expect(s, at, '-')) return std::nullopt;
  const auto mo = digits(s, at, 2);
  if (!mo || !expect(s, at, '-')) return std::nullopt;
  const auto d = digits(s, at, 2);
  if (!d || at >= s.size() || (s[at] != 'T' && s[at] != 't')) return std::nullopt;
  ++at;
  const auto h = digits(s, at, 2);
  if (!h || !expect(s, at, ':')) return std::nullopt;
  const auto mi = digits(s, at, 2);
  if (!mi || !expect(s, at, ':')) return std::nullopt;
  const auto sec = digits(s, at, 2);
  if (!sec) return std::nullopt;
  // Shown times stop at the minute, so a fraction is checked but not kept.
  if (expect(s, at, '.')) {
    const std::size_t from = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9')
      ++at;
    if (at == from) return std::nullopt;
  }
  chr::seconds offset{0};
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    const int sign = s[at] == '-' ? -1 : 1;
    ++at;
    const auto oh = digits(s, at, 2);
    if (!oh || *oh > 23 || !expect(s, at, ':')) return std::nullopt;
    const auto om = digits(s, at, 2);
    if (!om || *om > 59) return std::nullopt;
    // The sign covers the minutes too: -05:30 is minus 330 minutes, so 12:00-05:30 becomes 17:30
    // UTC.
    offset = sign * (chr::hours{*oh} + chr::minutes{*om});
  } else {
    // Without a zone the text names no single instant, so it is refused.
    return std::nullopt;
  }
  if (at != s.size()) return std::nullopt;
  const Instant local = civil(*y, *mo, *d, *h, *mi, *sec);
  if (!local) return std::nullopt;
  // 12:00+02:00 is 10:00 UTC.
  return *local - offset;
}

Instant parseCompactTime(std::string_view s) {
  std::size_t at = 0;
  const auto y = digits(s, at, 4);
  const auto mo = digits(s, at, 2);
  const auto d = digits(s, at, 2);
  const auto h = digits(s, at, 2);
  const auto mi = digits(s, at, 2);
  const auto sec = digits(s, at, 2);
  // A failed field does not stop the later reads, so each one is tested here before its value is
  // used.
  if (!y || !mo || !d || !h || !mi || !sec || at != s.size()) return std::nullopt;
  return civil(*y, *mo, *d, *h, *mi, *sec);
}

std::string showDate(chr::sys_seconds t) {
  // floor rather than truncation keeps the time of day from going negative before 1970: one second
  // before the epoch shows as 1969-12-31 23:59.
  const auto day = chr::floor<chr::days>(t);
  const chr::year_month_day ymd{day};
  const chr::hh_mm_ss hms{t - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()));
  return buf;
}

}  // namespace buildinfo
