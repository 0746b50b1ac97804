// The editor's own share of a key's echo, in process: one typed key handled as the event loop
// handles it (the step with its undo record, the view following the cursor, the record for the
// termination watcher), the frame drawn and flushed to a terminal screen over a device that takes
// every write. The documents are 200 lines and 100 MB (1.6 million lines); the echo in a real
// terminal, beside nano's, is bench/echo's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "bench_util.h"
#include "editor/editor.h"
#include "term/screen.h"

namespace {

// A terminal that takes every write and never has input.
class sinkTTY : public term::tty {
 public:
  base::Result<std::size_t> ReadTimeout(std::span<char>, int ms) override {
    std::unique_lock lk(mu_);
    cv_.wait_for(lk, std::chrono::milliseconds(std::max(ms, 0)));
    return 0;
  }
  term::resizeSignal& Resized() override { return resized_; }
  base::Status Restore() override { return base::ok; }
  base::Result<screen::Screen::Dim> Size() override { return screen::Screen::Dim{80, 25}; }
  base::Result<std::size_t> Write(std::string_view b) override {
    benchmark::DoNotOptimize(b.data());
    return b.size();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  term::flagSignal resized_;
};

struct opened {
  std::unique_ptr<term::Screen> scr;
  std::unique_ptr<editor::Editor> e;
};

opened open(std::size_t bytes) {
  opened o;
  o.scr = std::move(*term::newScreen(std::make_unique<sinkTTY>(),
                                     std::make_shared<const term::Terminfo>(term::ANSI()),
                                     {screen::Colors256, false, false}, true, true));
  o.e = editor::Editor::New(o.scr.get(), nullptr, {});
  o.e->SetText(bench::asciiText(bytes));
  o.e->draw();
  (void)o.scr->Flush();
  return o;
}

// What a key finds of the processor's caches after a pause in typing on a busy machine: other
// programs' data. Walked through between keys, outside the timing.
[[gnu::noinline]] void coldCaches() {
  static std::vector<char> other(32u << 20, 1);
  long sum = 0;
  for (std::size_t i = 0; i < other.size(); i += 64)
    sum += other[i]++;
  benchmark::DoNotOptimize(sum);
}

// Letters typed at the start of the first line, an Enter now and then so that the line stays
// short, as bench/echo types them; with the second argument 1, each after the caches were filled
// with other data.
void BM_EchoKey(benchmark::State& state) {
  opened o = open(static_cast<std::size_t>(state.range(0)));
  editor::Editor& e = *o.e;
  const bool cold = state.range(1) != 0;
  int i = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      coldCaches();
      state.ResumeTiming();
    }
    const screen::Event ev = ++i % 50 ? bench::typed(U'a' + i % 26) : bench::key(screen::KeyEnter);
    e.ui.message.clear();
    (void)e.handle(ev);
    e.view.show();
    e.publishChanges();
    e.draw();
    (void)o.scr->Flush();
  }
}
BENCHMARK(BM_EchoKey)->ArgsProduct({{12'000, 100'000'000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Ctrl+End and Ctrl+Home in turn, each drawn and flushed: every row of the window changes.
void BM_JumpToEnd(benchmark::State& state) {
  opened o = open(static_cast<std::size_t>(state.range(0)));
  editor::Editor& e = *o.e;
  bool end = false;
  for (auto _ : state) {
    end = !end;
    screen::Event ev = bench::key(end ? screen::KeyEnd : screen::KeyHome);
    ev.Mod = screen::ModCtrl;
    (void)e.handle(ev);
    e.view.show();
    e.draw();
    (void)o.scr->Flush();
  }
}
BENCHMARK(BM_JumpToEnd)->Arg(100'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
