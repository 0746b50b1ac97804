// Any sequence of cells, sizes and flushes leaves the terminal showing the frame, each flush a
// whole synchronized frame: the screen's writes are replayed through the tests' terminal emulator
// after every flush.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "term/screen.h"
#include "term/shows_front.h"  // tests/term

namespace {

// A quiet device whose writes are kept; reads come back at once so that closing is quick.
class fuzzTTY : public term::tty {
 public:
  base::Result<std::size_t> ReadTimeout(std::span<char>, int) override {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return 0;
  }
  term::resizeSignal& Resized() override { return resized; }
  base::Status Restore() override { return base::ok; }
  base::Result<screen::Screen::Dim> Size() override {
    std::lock_guard lk(mu);
    return size;
  }
  base::Result<std::size_t> Write(std::string_view b) override {
    std::lock_guard lk(mu);
    out.append(b);
    return b.size();
  }

  // Guards size and out, which the fuzz loop touches directly while the screen reaches them
  // through Size and Write.
  std::mutex mu;
  screen::Screen::Dim size{8, 3};
  std::string out;
  term::flagSignal resized;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char32_t alphabet[] = {'a',    ' ',    0,      U'中',  U'\U0001F600', 0x301,
                                      0x202E, 0x200B, 0xFEFF, 7,      0x9B,          0xD800,
                                      0xE9,   0x2500, 0x1160, 0xE0041};
  auto dev = std::make_unique<fuzzTTY>();
  fuzzTTY* d = dev.get();
  // Every colour depth: none, eight, sixteen, the nearest of the 256, the classic values.
  static const std::intptr_t depths[] = {0, 8, screen::Colors16, screen::Colors256,
                                         screen::ColorsDirect};
  const screen::Caps caps{depths[size % std::size(depths)], false, false};
  auto s = term::newScreen(std::move(dev), std::make_shared<const term::Terminfo>(term::ANSI()),
                           caps, true, true);
  if (!s) std::abort();
  auto& scr = **s;
  int cols = 8, rows = 3;
  std::vector<screen::Cell> front(static_cast<std::size_t>(cols * rows));
  testsupport::VTEmulator vt(cols, rows);
  std::size_t fed = 0;

  std::size_t i = 0;
  auto next = [&] { return i < size ? data[i++] : std::uint8_t{0}; };
  while (i < size) {
    const std::uint8_t op = next();
    if (op < 200) {
      // A cell: its place, character and rendition.
      const int x = next() % (cols + 1), y = next() % rows;
      const std::uint8_t k = next();
      const std::int32_t r = k < 240 ? static_cast<std::int32_t>(alphabet[k % std::size(alphabet)])
                                     : 0x80 + next() * 256 + next();
      const std::uint8_t st = next();
      // Now and then the rest of a cluster, one the terminal can show or one it cannot.
      static const std::u32string_view tails[] = {U"\u0301", U"\u093F",     U"\u200D\U0001F469",
                                                  U"\uFE0F", U"\U0001F3FD", U"\u0007"};
      const std::uint8_t t = next();
      const std::int32_t shown = t < 200 || r == 0
                                     ? r
                                     : screen::Cluster(std::u32string(1, static_cast<char32_t>(r)) +
                                                       std::u32string(tails[t % std::size(tails)]));
      const screen::Cell c{shown, static_cast<screen::Color>(st % 17 == 16 ? 255 : st % 17),
                           static_cast<screen::Color>((st / 17) % 17 == 16 ? 255 : (st / 17) % 17),
                           static_cast<screen::Attr>(next() & 7)};
      scr.SetCell(x, y, c);
      if (x < cols) front[static_cast<std::size_t>(y * cols + x)] = c;
    } else if (op < 210) {
      const int w = 1 + next() % 12, h = 1 + next() % 5;
      if (w == cols && h == rows) continue;
      {
        std::lock_guard lk(d->mu);
        d->size = {w, h};
      }
      d->resized.raise();
      auto e = scr.PollEvent();
      if (!e || !e->Resize) std::abort();
      cols = w;
      rows = h;
      front.assign(static_cast<std::size_t>(cols * rows), screen::Cell{});
      vt.resize(cols, rows);
    } else {
      if (!scr.Flush()) std::abort();
      std::lock_guard lk(d->mu);
      vt.feed(std::string_view(d->out).substr(fed));
      fed = d->out.size();
      if (!termtest::showsFront(front, cols, rows, caps, vt).empty()) std::abort();
    }
  }
  (void)scr.Close();
  return 0;
}
