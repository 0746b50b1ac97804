#include "editor/files/paths.h"

#include <algorithm>
#include <random>

namespace editor {

std::string tempName(std::string_view base) {
  thread_local std::mt19937 rng(std::random_device{}());
  const std::string tail = ".scribbly-" + std::to_string(rng());
  constexpr std::size_t nameMax = 255;
  std::size_t keep = std::min(base.size(), nameMax - 1 - tail.size());
  // Back to the start of a UTF-8 sequence, so that no half character is left.
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
    --keep;
  std::string name = ".";
  name.append(base.substr(0, keep));
  return name + tail;
}

bool isTempOf(std::string_view entry, std::string_view base) {
  constexpr std::string_view mark = ".scribbly-";
  const std::size_t at = entry.rfind(mark);
  if (at == std::string_view::npos || !entry.starts_with('.')) return false;
  const std::string_view digits = entry.substr(at + mark.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  const std::string_view named = entry.substr(1, at - 1);
  // A long name is cut short in its temporary name (tempName).
  return named == base || (entry.size() >= 240 && !named.empty() && base.starts_with(named));
}

namespace {

base::Result<std::string> under(base::Result<std::string> dir) {
  if (!dir) return dir;
  return joinPath(joinPath(*dir, "scribbly"), "recovery");
}

}  // namespace

base::Result<std::string> recoveryFolder() {
  return under(userStateDir());
}

base::Result<std::string> oldRecoveryFolder() {
  return under(userCacheDir());
}

}  // namespace editor
