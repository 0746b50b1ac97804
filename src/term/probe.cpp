#include "term/probe.h"

#include <array>
#include <charconv>
#include <vector>

#include "screen/screen.h"

namespace term {

// A question a terminal does not know is ignored, as its own kind of sequence, by any terminal
// that parses sequences as DEC's do. Two could read as renditions to one that drops the private
// marker (CSI ? 4 m as underline, the colour set before its read-back), so a reset follows them.
//
// The probe clusters are drawn on the alternate screen, each from the start of a row, and the
// cursor's position asked after each: the main screen is left as it was.
const std::string_view probeQueries =
    "\33[?u"                            // the kitty keyboard protocol's flags
    "\33P$q q\33\\"                     // the cursor's style (DECRQSS for DECSCUSR)
    "\33[?1036$p\33[?1039$p"            // Meta and Alt sending Esc (DECRQM)
    "\33[?4m"                           // modifyOtherKeys (XTQMODKEYS)
    "\33[38;2;1;2;3m\33P$qm\33\\\33[m"  // a direct colour, read back (DECRQSS for SGR)
    "\33[?2027$p"                       // grapheme cluster mode (DECRQM)
    "\33[?1049h"
    "\r\U0001F469\u200D\U0001F469\33[6n"  // clusterProbes, each and its CPR
    "\r\u2764\uFE0F\33[6n"
    "\r\U0001F44D\U0001F3FD\33[6n"
    "\r\u0915\u093F\33[6n"
    "\r\33[K\33[?1049l"
    "\33[c";  // the primary device attributes, which all answer

const std::u32string_view clusterProbes[4] = {U"\U0001F469\u200D\U0001F469", U"\u2764\uFE0F",
                                              U"\U0001F44D\U0001F3FD", U"\u0915\u093F"};

base::unicode::clusterLayout layoutFrom(const termAnswers& a) {
  // In grapheme cluster mode a cluster fills one cell, two columns for an emoji or a wide
  // character, and the emoji variation selector makes it an emoji.
  if (a.graphemes && *a.graphemes >= 1 && *a.graphemes <= 3) {
    return {.vs16Wide = true, .firstOnly = true};
  }
  base::unicode::clusterLayout how;
  auto took = [&](std::size_t k, int w) { return k < a.probed.size() && a.probed[k] == w; };
  how.zwjJoins = took(0, 2);
  how.vs16Wide = took(1, 2);
  how.modifierJoins = took(2, 2);
  how.firstOnly = took(3, 1);
  return how;
}

namespace {

constexpr char esc = '\33';

// The longest answer waited for: past that, bytes that began like one are taken as typed.
constexpr std::size_t longest = 256;

std::optional<int> number(std::string_view s) {
  int v = 0;
  if (s.empty() || s.size() > 6) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t j = s.find(sep);
    out.push_back(s.substr(0, j));
    if (j == std::string_view::npos) return out;
    s.remove_prefix(j + 1);
  }
}

// The colours a rendition report shows: a foreground given as direct colour or from the 256, in
// either the semicolon or the colon form.
std::intptr_t colorsIn(std::string_view sgr) {
  const auto params = split(sgr, ';');
  for (std::size_t i = 0; i < params.size(); ++i) {
    std::string_view kind;
    if (params[i] == "38" && i + 1 < params.size()) {
      kind = params[i + 1];
    } else if (params[i].starts_with("38:")) {
      kind = split(params[i], ':')[1];
    }
    if (kind == "2") return screen::ColorsDirect;
    if (kind == "5") return screen::Colors256;
  }
  return 0;
}

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

std::size_t answerReader::answer(std::string_view s) {
  constexpr std::size_t more = std::string_view::npos;
  if (s.size() < 2) return more;
  termAnswers& a = result_.answers;
  if (s[1] == '[') {
    std::size_t j = 2;
    while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F)
      ++j;
    const std::string_view params = s.substr(2, j - 2);
    const std::size_t p = j;
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F)
      ++j;
    if (j >= s.size()) return s.size() < longest ? more : 0;
    const std::string_view inter = s.substr(p, j - p);
    const char final = s[j];
    const std::size_t used = j + 1;
    if (params.starts_with('?') && inter.empty() && final == 'c') {
      a.attributes = true;
      return used;
    }
    if (params.starts_with('?') && inter.empty() && final == 'u') {
      if (auto f = number(params.substr(1))) {
        a.kittyFlags = *f;
        return used;
      }
      return 0;
    }
    if (params.starts_with('?') && inter == "$" && final == 'y') {
      const auto f = split(params.substr(1), ';');
      auto mode = number(f[0]);
      auto state = f.size() == 2 ? number(f[1]) : std::nullopt;
      if (!mode || !state) return 0;
      if (*mode == 1036) a.metaEsc = *state;
      if (*mode == 1039) a.altEsc = *state;
      if (*mode == 2027) a.graphemes = *state;
      return used;
    }
    // A cursor position report, after a probe cluster: the column it ended in, counted from 1,
    // is one more than the columns the cluster took. Past the probes the same bytes are a key
    // (Shift+F3, as some terminals send it).
    if (!params.empty() && params[0] != '?' && inter.empty() && final == 'R' &&
        a.probed.size() < std::size(clusterProbes)) {
      const auto f = split(params, ';');
      auto col = f.size() == 2 ? number(f[1]) : std::nullopt;
      if (!col || !number(f[0])) return 0;
      a.probed.push_back(*col - 1);
      return used;
    }
    if (params.starts_with('>') && inter.empty() && final == 'm') {
      const auto f = split(params.substr(1), ';');
      if (number(f[0]) != 4 || f.size() > 2) return 0;
      if (f.size() == 1) {
        a.otherKeys = -1;
      } else if (auto v = number(f[1])) {
        a.otherKeys = *v;
      } else {
        return 0;
      }
      return used;
    }
    return 0;
  }
  if (s[1] == 'P') {
    // A device control string runs to the string terminator; an Esc before that breaks it off,
    // and what came is then no answer.
    std::size_t st = 2;
    while (st < s.size() && s[st] != esc)
      ++st;
    if (st + 1 >= s.size()) return s.size() < longest ? more : 0;
    if (s[st + 1] != '\\') return 0;
    std::string_view body = s.substr(2, st - 2);
    const std::size_t used = st + 2;
    // DEC's own manuals give the valid and invalid marks the wrong way round, and terminals
    // built from them may too: the report's text, not its mark, says what it is.
    if (!(body.starts_with("1$r") || body.starts_with("0$r"))) return 0;
    body.remove_prefix(3);
    if (endsWith(body, " q")) {
      if (auto n = number(body.substr(0, body.size() - 2))) a.cursorStyle = *n;
    } else if (endsWith(body, "m")) {
      if (auto c = colorsIn(body.substr(0, body.size() - 1))) a.colors = c;
    }
    return used;
  }
  return 0;
}

void answerReader::feed(std::string_view bytes) {
  if (done()) {
    result_.typed.append(bytes);
    return;
  }
  std::string data = std::move(held_);
  held_.clear();
  data.append(bytes);
  std::string& typed = result_.typed;
  std::size_t i = 0;
  while (i < data.size()) {
    if (data[i] != esc) {
      typed += data[i++];
      continue;
    }
    const std::size_t n = answer(std::string_view(data).substr(i));
    if (n == std::string_view::npos) {
      held_ = data.substr(i);
      return;
    }
    if (n == 0) {
      typed += data[i++];
      continue;
    }
    i += n;
    if (done()) {
      typed.append(data, i);
      return;
    }
  }
}

void answerReader::finish() {
  result_.typed += held_;
  held_.clear();
}

probeResult probe(tty& dev, std::chrono::milliseconds limit) {
  answerReader r;
  if (!dev.Write(probeQueries)) return {};
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + limit;
  std::array<char, 512> buf;
  while (!r.done()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0) break;
    auto n = dev.ReadTimeout(buf, static_cast<int>(left.count()));
    // The screen's own reading meets the failure again and reports it.
    if (!n) break;
    r.feed(std::string_view(buf.data(), *n));
  }
  r.finish();
  return r.take();
}

std::intptr_t terminalColors(const char* noColor, const char* colorTerm, const char* termName,
                             std::intptr_t answered) {
  if (noColor && *noColor) return 0;
  const std::string_view ct = colorTerm ? colorTerm : "";
  const std::string_view name = termName ? termName : "";
  if (ct == "truecolor" || ct == "24bit" || endsWith(name, "-direct") ||
      answered >= screen::ColorsDirect) {
    return screen::ColorsDirect;
  }
  if (endsWith(name, "-256color") || answered >= screen::Colors256) return screen::Colors256;
  return screen::Colors16;
}

}  // namespace term
