// undoWineConsole takes back what Wine's console host adds to a program's output on its way to a
// pseudo console, so that a recording holds the bytes the program wrote.
//
// Wine (8.0) does not interpret the virtual-terminal sequences a program writes: it puts every
// character, escape sequences included, into its screen buffer as text, one cell each, and draws
// the rows of the buffer that changed into the pseudo console. So the pipe carries the program's
// bytes, cut into rows of the buffer's width, with the host's own additions:
//  - "\r\n" wherever the text reaches the buffer's right edge, even inside a sequence;
//  - ESC [ K in place of the blanks that end a buffer row;
//  - ESC [ ? 25 l before each write it draws and ESC [ ? 25 h after it (its own cursor), and
//    ESC [ 2 J ESC [ m ESC [ H ESC [ ? 25 l when it starts;
//  - now and then a lone "\r" and the row drawn again from its start (at the first write, and
//    after a change of size), when a write begins inside a row.
// The terminal screen itself never writes "\r", "\n" or ESC [ K, which lets them be told apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wincheck {

struct widthFrom {
  std::size_t offset;  // from this place in the recording on
  int cols;            // the buffer is this wide
};

// undoWineConsole gives the program's bytes. widths holds the buffer's width, the first entry at
// offset 0; each of offsets (places in raw where a write of the program ended) is moved to the
// same place in the result.
std::string undoWineConsole(std::string_view raw, const std::vector<widthFrom>& widths,
                            std::vector<std::size_t>& offsets);

}  // namespace wincheck
