// The terminal driver's hot paths: a flush of a whole frame (every cell changed, as after a
// scroll), a flush where one cell changed (typing), and decoding a large paste.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "term/keys.h"
#include "term/screen.h"

namespace {

// A terminal that takes every write and never has input.
class sinkTTY : public term::tty {
 public:
  std::size_t last = 0;

  base::Result<std::size_t> ReadTimeout(std::span<char>, int ms) override {
    std::unique_lock lk(mu_);
    cv_.wait_for(lk, std::chrono::milliseconds(ms));
    return 0;
  }
  term::resizeSignal& Resized() override { return resized_; }
  base::Status Restore() override { return base::ok; }
  base::Result<screen::Screen::Dim> Size() override { return screen::Screen::Dim{200, 60}; }
  base::Result<std::size_t> Write(std::string_view b) override {
    last = b.size();
    benchmark::DoNotOptimize(b.data());
    return b.size();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  term::flagSignal resized_;
};

struct opened {
  sinkTTY* dev;
  std::unique_ptr<term::Screen> scr;
};

opened open() {
  auto dev = std::make_unique<sinkTTY>();
  auto* p = dev.get();
  auto s = term::newScreen(std::move(dev), std::make_shared<const term::Terminfo>(term::ANSI()),
                           {16, false, false}, true, true);
  return {p, std::move(*s)};
}

// drawFrame draws an editor-like frame: text in runs of a few renditions, differing with seed.
void drawFrame(term::Screen& s, int seed) {
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      screen::Color bg = y == 0 || y == 59 ? 7 : 1;
      screen::Color fg = x < 8 ? 14 : 15;
      s.SetCell(x, y, {'a' + (x + y + seed) % 26, fg, bg, 0});
    }
  }
  s.ShowCursor(10, 10, screen::CursorUnderline);
}

void BM_FlushFullFrame(benchmark::State& st) {
  auto o = open();
  drawFrame(*o.scr, 0);
  (void)o.scr->Flush();
  int seed = 1;
  for (auto _ : st) {
    st.PauseTiming();
    drawFrame(*o.scr, seed++);
    st.ResumeTiming();
    (void)o.scr->Flush();
  }
  st.counters["bytes"] = double(o.dev->last);
}
BENCHMARK(BM_FlushFullFrame);

void BM_FlushOneCell(benchmark::State& st) {
  auto o = open();
  drawFrame(*o.scr, 0);
  (void)o.scr->Flush();
  int i = 0;
  for (auto _ : st) {
    o.scr->SetCell(100, 30, {'A' + i++ % 26, 15, 1, 0});
    (void)o.scr->Flush();
  }
  st.counters["bytes"] = double(o.dev->last);
}
BENCHMARK(BM_FlushOneCell);

void BM_DecodePaste(benchmark::State& st) {
  const term::keyDecoder dec = term::newKeyDecoder(term::ANSI());
  std::string paste;
  const std::string line =
      "    for (int i = 0; i < n; ++i) total += values[i]; // \xc3\xa9t\xc3\xa9\r";
  while (paste.size() < (1 << 20))
    paste += line;
  std::vector<screen::Event> evs;
  evs.reserve(paste.size());
  for (auto _ : st) {
    evs.clear();
    std::size_t left = dec.decodeInto(evs, paste, false);
    benchmark::DoNotOptimize(left);
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(paste.size()));
  st.counters["events"] = double(evs.size());
}
BENCHMARK(BM_DecodePaste);

// The same paste through the input path's chunking: 256 bytes per read, as the input thread
// reads them.
void BM_DecodePasteInReads(benchmark::State& st) {
  const term::keyDecoder dec = term::newKeyDecoder(term::ANSI());
  std::string paste;
  while (paste.size() < (1 << 20))
    paste += "text with an escape \33[A and more\r";
  std::vector<screen::Event> evs;
  std::string pending;
  for (auto _ : st) {
    evs.clear();
    pending.clear();
    for (std::size_t i = 0; i < paste.size(); i += 256) {
      pending.append(paste, i, 256);
      std::size_t left = dec.decodeInto(evs, pending, false);
      pending.erase(0, pending.size() - left);
    }
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(paste.size()));
}
BENCHMARK(BM_DecodePasteInReads);

// A 1 MB bracketed paste through the input path: the markers around it, read 4 KB at a time as a
// terminal device delivers it; one event in the end.
void BM_DecodeBracketedPasteInReads(benchmark::State& st) {
  const term::keyDecoder dec = term::newKeyDecoder(term::ANSI());
  std::string paste = "\33[200~";
  while (paste.size() < (1 << 20))
    paste += "    for (int i = 0; i < n; ++i) total += values[i];\r";
  paste += "\33[201~";
  std::vector<screen::Event> evs;
  std::string pending;
  for (auto _ : st) {
    evs.clear();
    pending.clear();
    for (std::size_t i = 0; i < paste.size(); i += 4096) {
      pending.append(paste, i, 4096);
      std::size_t left = dec.decodeInto(evs, pending, false);
      pending.erase(0, pending.size() - left);
    }
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * std::int64_t(paste.size()));
  st.counters["events"] = double(evs.size());
}
BENCHMARK(BM_DecodeBracketedPasteInReads)->Unit(benchmark::kMillisecond);

}  // namespace
