#include "editor/files/wording.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "editor/core/text.h"

namespace editor {

namespace {

constexpr std::string_view dots = "...";
// A path never gives way to less than this many columns of its end: less would no longer tell
// which file it is.
constexpr std::size_t pathTail = 16;

std::size_t columns(std::u32string_view s) {
  std::size_t w = 0;
  for (char32_t r : s)
    w += static_cast<std::size_t>(std::max(runeWidth(r), 0));
  return w;
}

// keepEnd: the longest end of s that takes at most width columns.
std::u32string_view keepEnd(std::u32string_view s, std::size_t width) {
  std::size_t w = 0;
  std::size_t from = s.size();
  while (from > 0) {
    const auto rw = static_cast<std::size_t>(std::max(runeWidth(s[from - 1]), 0));
    if (w + rw > width) break;
    w += rw;
    --from;
  }
  return s.substr(from);
}

// keepStart: the longest start of s that takes at most width columns.
std::u32string_view keepStart(std::u32string_view s, std::size_t width) {
  std::size_t w = 0;
  std::size_t to = 0;
  while (to < s.size()) {
    const auto rw = static_cast<std::size_t>(std::max(runeWidth(s[to]), 0));
    if (w + rw > width) break;
    w += rw;
    ++to;
  }
  return s.substr(0, to);
}

}  // namespace

std::string describe(const base::Error& err) {
  switch (err.kind) {
    case base::ErrorKind::NotExist:
      return "Path not found";
    case base::ErrorKind::Permission:
      return "Permission denied";
    default:
      return err.text;
  }
}

namespace {

// systemAt: where the reason starts in the system's error about path ("operation path: reason",
// the operation one word or several); npos for an error of another form.
std::size_t systemAt(const base::Error& err, std::string_view path) {
  const std::string key = std::string(path) + ": ";
  const std::size_t at = err.text.find(key);
  if (path.empty() || at == std::string::npos || at == 0 || err.text[at - 1] != ' ') {
    return std::string::npos;
  }
  return at + key.size();
}

}  // namespace

std::string reasonOf(const base::Error& err, std::string_view path) {
  if (err.kind == base::ErrorKind::NotExist || err.kind == base::ErrorKind::Permission) {
    return describe(err);
  }
  if (const std::size_t at = systemAt(err, path); at != std::string::npos) {
    return err.text.substr(at);
  }
  return err.text;
}

std::string fitPath(std::string_view path, std::size_t width) {
  const std::u32string p = base::utf8::decode(path);
  if (columns(p) <= width) return std::string(path);
  const std::size_t room = width > dots.size() ? width - dots.size() : 0;
  return std::string(dots) + base::utf8::encode(std::u32string(keepEnd(p, room)));
}

std::string aboutFile(std::string_view lead, std::string_view path, std::string_view rest,
                      std::size_t width) {
  const std::u32string l = base::utf8::decode(lead);
  const std::u32string p = base::utf8::decode(path);
  const std::u32string r = base::utf8::decode(rest);
  const std::size_t fixed = columns(l) + columns(r);
  std::string shown(path);
  if (fixed + columns(p) > width) {
    shown = fitPath(path, std::max(width > fixed ? width - fixed : 0, pathTail + dots.size()));
  }
  std::string out = std::string(lead) + shown;
  const std::size_t used = columns(base::utf8::decode(out));
  if (used + columns(r) <= width || r.empty()) return out + std::string(rest);
  // Still too long: the middle of the rest goes, keeping its start (what failed) and its end
  // (the system's reason).
  const std::size_t room = width > used + dots.size() ? width - used - dots.size() : 0;
  const std::size_t head = room / 3;
  const std::u32string_view start = keepStart(r, head);
  const std::u32string_view end = keepEnd(std::u32string_view(r).substr(start.size()), room - head);
  return out + base::utf8::encode(std::u32string(start)) + std::string(dots) +
         base::utf8::encode(std::u32string(end));
}

std::string fileMessage(std::string_view lead, std::string_view path, const base::Error& err,
                        std::size_t width) {
  const bool worded =
      err.kind != base::ErrorKind::NotExist && err.kind != base::ErrorKind::Permission;
  if (const std::size_t at = err.text.find(path); worded && !path.empty() &&
                                                  at != std::string::npos &&
                                                  systemAt(err, path) == std::string::npos) {
    return aboutFile(std::string_view(err.text).substr(0, at), path,
                     std::string_view(err.text).substr(at + path.size()), width);
  }
  return aboutFile(lead, path, ": " + reasonOf(err, path), width);
}

}  // namespace editor
