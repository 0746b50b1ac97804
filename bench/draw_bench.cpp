// Drawing the editing screen: a full frame over long lines, and the end of one very long line.
// Both must stay well inside a 16 ms frame.
#include <benchmark/benchmark.h>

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

// The view at the end of a single line of ten million characters, the cursor there.
void BM_DrawEndOfLongLine(benchmark::State& state) {
  GridScreen scr(200, 60);
  auto e = editor::Editor::New(&scr, nullptr, {});
  e->SetText(longLine(10'000'000));
  e->layout();
  e->view.move(e->doc, 0, 0, false);
  e->handle(bench::key(screen::KeyEnd));
  for (auto _ : state)
    e->draw();
  state.counters["column"] = e->view.cx;
}
BENCHMARK(BM_DrawEndOfLongLine)->Unit(benchmark::kMillisecond);

// Typing at that end: the key's whole handling (snapshot, edit, undo record) and the frame after.
void BM_TypeAtEndOfLongLine(benchmark::State& state) {
  GridScreen scr(200, 60);
  auto e = editor::Editor::New(&scr, nullptr, {});
  e->SetText(longLine(10'000'000));
  e->layout();
  e->handle(bench::key(screen::KeyEnd));
  screen::Event key;
  key.Key = screen::KeyRune;
  key.Rune = 'x';
  for (auto _ : state) {
    benchmark::DoNotOptimize(e->handle(key));
    e->draw();
  }
}
BENCHMARK(BM_TypeAtEndOfLongLine)->Unit(benchmark::kMillisecond);

}  // namespace
