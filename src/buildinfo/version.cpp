// Module versions as a module system hands them out: releases ("v1.2.3") and the pseudo-versions
// it invents for commits between releases ("v0.6.1-0.20300101000000-abcdef123456").
#include <charconv>
#include <vector>

#include "buildinfo/buildinfo.h"

namespace buildinfo {

namespace {

std::vector<std::string_view> splitDash(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dash = s.find('-');
    parts.push_back(s.substr(0, dash));
    if (dash == std::string_view::npos) return parts;
    s.remove_prefix(dash + 1);
  }
}

}  // namespace

std::string previous(std::string_view v) {
  const auto dot = v.rfind('.');
  if (dot == std::string_view::npos) return std::string(v);
  const std::string_view last = v.substr(dot + 1);
  unsigned long n = 0;
  const auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), n);
  if (last.empty() || ec != std::errc{} || end != last.data() + last.size() || n == 0) {
    return std::string(v);
  }
  return std::string(v.substr(0, dot)) + "." + std::to_string(n - 1);
}

Pseudo pseudo(std::string_view v) {
  if (v.starts_with('v')) v.remove_prefix(1);
  if (v.ends_with("+incompatible")) v.remove_suffix(std::string_view("+incompatible").size());
  const Pseudo asIs{std::string(v), {}, {}};

  const auto parts = splitDash(v);
  if (parts.size() < 3 || parts.back().size() != 12) return asIs;
  const std::string_view revision = parts.back();
  const std::string_view stamp = parts[parts.size() - 2];
  // The base keeps its own hyphens: "1.2.3-beta" of "1.2.3-beta.0.2030...-rev".
  const std::string_view base = v.substr(0, std::size_t(stamp.data() - v.data()) - 1);

  std::string version;
  std::string_view timestamp;
  if (stamp.size() == 14) {
    // No release before it: v0.0.0-yyyymmddhhmmss-rev.
    version = "untagged";
    timestamp = stamp;
  } else if (const std::string before = previous(base);
             stamp.size() == 16 && stamp.starts_with("0.") && before != base) {
    // After a release: the base is that release with its last number raised.
    version = before + "+";
    timestamp = stamp.substr(2);
  } else if (const auto at = stamp.rfind(".0."); at != std::string_view::npos) {
    // After a pre-release: vX.Y.Z-pre.0.yyyymmddhhmmss-rev.
    version = std::string(base) + "-" + std::string(stamp.substr(0, at)) + "+";
    timestamp = stamp.substr(at + 3);
  } else {
    return asIs;
  }
  const Instant t = parseCompactTime(timestamp);
  if (!t) return asIs;
  return {version, shortCommit(revision), t};
}

}  // namespace buildinfo
