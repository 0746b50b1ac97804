#include "wincheck/wineconsole.h"

#include <algorithm>

#include "base/utf8.h"

namespace wincheck {

namespace {

constexpr std::string_view hostStart = "\33[2J\33[m\33[H\33[?25l";
constexpr std::string_view cursorOn = "\33[?25h", cursorOff = "\33[?25l";
constexpr std::string_view eraseLine = "\33[K";

bool at(std::string_view s, std::size_t i, std::string_view what) {
  return s.substr(i, what.size()) == what;
}

}  // namespace

std::string undoWineConsole(std::string_view raw, const std::vector<widthFrom>& widths,
                            std::vector<std::size_t>& offsets) {
  std::vector<std::size_t> map(raw.size() + 1);
  std::string out;
  std::size_t w = 0;
  int cols = widths.empty() ? 80 : widths[0].cols;
  int col = 0;   // cells of the program's text in the buffer row being drawn
  int skip = 0;  // cells of a row drawn again, still to be passed over
  // The host's cursor goes on at the end of each write: the last bytes before each offset.
  auto endsWrite = [&](std::size_t i) {
    return std::find(offsets.begin(), offsets.end(), i + cursorOn.size()) != offsets.end();
  };
  std::size_t i = at(raw, 0, hostStart) ? hostStart.size() : 0;
  for (std::size_t k = 0; k < i; ++k)
    map[k] = 0;
  while (i < raw.size()) {
    while (w < widths.size() && widths[w].offset <= i) {
      cols = widths[w++].cols;
      col = std::min(col, cols - 1);  // a narrower buffer keeps the cursor on its last column
    }
    map[i] = out.size();
    std::size_t len = 1;
    if (at(raw, i, "\r\n")) {
      col = 0;
      len = 2;
    } else if (raw[i] == '\r') {
      skip = col;
    } else if (at(raw, i, eraseLine)) {
      out.append(static_cast<std::size_t>(std::max(cols - col, 0)), ' ');
      col = cols;
      len = eraseLine.size();
    } else if (at(raw, i, cursorOn) && (at(raw, i + cursorOn.size(), cursorOff) || endsWrite(i))) {
      len = cursorOn.size() + (at(raw, i + cursorOn.size(), cursorOff) ? cursorOff.size() : 0);
    } else {
      const auto d = base::utf8::decodeOne(raw, i);
      len = d.len;
      // A character outside the Basic Multilingual Plane is two UTF-16 units: two cells.
      const int cells = d.r >= 0x10000 ? 2 : 1;
      if (skip > 0) {
        skip -= cells;
      } else {
        out.append(raw.substr(i, len));
        col += cells;
      }
    }
    for (std::size_t k = 1; k < len && i + k < raw.size(); ++k)
      map[i + k] = out.size();
    i += len;
  }
  map[raw.size()] = out.size();
  for (auto& o : offsets)
    o = map[std::min(o, raw.size())];
  return out;
}

}  // namespace wincheck
