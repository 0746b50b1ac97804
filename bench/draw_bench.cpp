// Drawing the editing screen: a full frame over long lines, and the end of one very long line,
// with long lines wrapped (argument 1) and not (0). Both must stay well inside a 16 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_util.h"
#include "editor/editor.h"

namespace {

using bench::GridScreen;

// Words and the odd tab, so that columns are not simply indexes.
std::string longLine(std::size_t n) {
  static const std::string words = "the quick brown fox\tjumps over the lazy dog; ";
  std::string s;
  s.reserve(n);
  while (s.size() < n)
    s += words;
  s.resize(n);
  return s;
}

std::string document(int lines, std::size_t width) {
  const std::string line = longLine(width);
  std::string text;
  text.reserve(lines * (width + 1));
  for (int i = 0; i < lines; ++i) {
    text += line;
    text += '\n';
  }
  return text;
}

// A 200 x 60 frame over 10,000-character lines, the view at column `left`, a few lines selected.
void BM_DrawFullFrame(benchmark::State& state) {
  GridScreen scr(200, 60);
  auto e = editor::Editor::New(&scr, nullptr, {});
  e->SetText(document(1000, 10000));
  e->layout();
  const int left = static_cast<int>(state.range(0));
  e->view.scrollTo(100, left);
  e->view.select(left + 10, 110, left + 10, 120);
  for (auto _ : state)
    e->draw();
}
BENCHMARK(BM_DrawFullFrame)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);

// An editor on a screen of w x h, long lines wrapped or not.
std::unique_ptr<editor::Editor> editorOn(GridScreen& scr, bool wrap) {
  auto e = editor::Editor::New(&scr, nullptr, {});
  e->settings.wrapLines = wrap;
  e->applySettings();
  return e;
}

// Ctrl+End: the end of the document, which is the end of its one line (End, wrapped, would stop
// at the end of the first row).
screen::Event docEnd() {
  screen::Event ev = bench::key(screen::KeyEnd);
  ev.Mod = screen::ModCtrl;
  return ev;
}

// The view at the end of a single line of ten million characters, the cursor there.
void BM_DrawEndOfLongLine(benchmark::State& state) {
  GridScreen scr(200, 60);
  auto e = editorOn(scr, state.range(0) != 0);
  e->SetText(longLine(10'000'000));
  e->layout();
  e->view.move(e->doc, 0, 0, false);
  e->handle(docEnd());
  e->view.show(e->doc);
  for (auto _ : state)
    e->draw();
  state.counters["column"] = e->view.cx;
}
BENCHMARK(BM_DrawEndOfLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Typing at that end: the key's whole handling (snapshot, edit, undo record) and the frame after.
void BM_TypeAtEndOfLongLine(benchmark::State& state) {
  GridScreen scr(200, 60);
  auto e = editorOn(scr, state.range(0) != 0);
  e->SetText(longLine(10'000'000));
  e->layout();
  e->handle(docEnd());
  screen::Event key;
  key.Key = screen::KeyRune;
  key.Rune = 'x';
  for (auto _ : state) {
    benchmark::DoNotOptimize(e->handle(key));
    e->view.show(e->doc);
    e->draw();
  }
}
BENCHMARK(BM_TypeAtEndOfLongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One line of 100 MB of words and tabs, as the event loop meets it: opened (the text taken and
// the first frame drawn), Ctrl+End, then 50 keys typed there, 20 PgUp back through it, and
// Ctrl+Home, each key handled and the frame drawn after it; wrapped (1) or not (0). The
// milliseconds of the opening and of Ctrl+End, and the median of the typed keys and of the pages.
void BM_HundredMegabyteLine(benchmark::State& state) {
  static const std::string words = "the quick brown fox\tjumps over the lazy dog; ";
  static const std::string text = [] {
    std::string t;
    t.reserve(100u << 20);
    while (t.size() < (100u << 20))
      t += words;
    return t;
  }();
  GridScreen scr(80, 25);
  auto e = editorOn(scr, state.range(0) != 0);
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
  };
  auto frame = [&](const screen::Event& ev) {
    const auto t0 = clock::now();
    if (!e->handle(ev)) state.SkipWithError("handle failed");
    e->view.show(e->doc);
    e->draw();
    return ms(t0);
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double open = 0, end = 0, home = 0;
  std::vector<double> typed, pages;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    const auto t0 = clock::now();
    e->SetText(std::move(copy));
    e->layout();
    e->draw();
    open = ms(t0);
    end = frame(docEnd());
    for (int k = 0; k < 50; ++k)
      typed.push_back(frame(bench::typed(U'a' + k % 26)));
    for (int k = 0; k < 20; ++k)
      pages.push_back(frame(bench::key(screen::KeyPgUp)));
    screen::Event start = bench::key(screen::KeyHome);
    start.Mod = screen::ModCtrl;
    home = frame(start);
  }
  state.counters["open_ms"] = open;
  state.counters["ctrl_end_ms"] = end;
  state.counters["key_ms"] = median(typed);
  state.counters["pgup_ms"] = median(pages);
  state.counters["ctrl_home_ms"] = home;
}
BENCHMARK(BM_HundredMegabyteLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
