// The cost of one keystroke as the event loop handles it: the undo snapshot, the edit and the undo
// record, on large documents and on one very long line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_util.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "screen/screen.h"

namespace {

using bench::GridScreen;
using bench::typed;

// Typing one character in the middle of a document of N lines, through handle.
void BM_TypeInDocument(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(bench::numberedLines(n));
  e->view.move(e->doc, 3, static_cast<int>(n / 2), false);
  for (auto _ : state) {
    if (!e->handle(typed(U'x'))) state.SkipWithError("handle failed");
  }
  state.counters["lines"] = static_cast<double>(n);
  state.counters["undo_steps"] = static_cast<double>(e->doc.undo.undo.size());
}
BENCHMARK(BM_TypeInDocument)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// The same with bookmarks set above, below and on the line typed in, which follow the text after
// every change.
void BM_TypeInDocumentWithBookmarks(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(bench::numberedLines(n));
  const int mid = static_cast<int>(n / 2);
  e->view.marks = {editor::mark{true, 0, 10}, editor::mark{true, 8, mid},
                   editor::mark{true, 1, mid + 1000},
                   editor::mark{true, 2, static_cast<int>(n) - 1}};
  e->view.move(e->doc, 3, mid, false);
  for (auto _ : state) {
    if (!e->handle(typed(U'x'))) state.SkipWithError("handle failed");
  }
  state.counters["lines"] = static_cast<double>(n);
}
BENCHMARK(BM_TypeInDocumentWithBookmarks)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMicrosecond);

// Typing at the start of one line of 10 million characters with a bookmark near its end, which
// moves along with each character typed.
void BM_TypeBeforeABookmarkOnALongLine(benchmark::State& state) {
  constexpr int len = 10'000'000;
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(std::string(len, 'a'));
  e->view.marks[0] = {true, len - 10, 0};
  e->view.move(e->doc, 0, 0, false);
  for (auto _ : state) {
    if (!e->handle(typed(U'x'))) state.SkipWithError("handle failed");
  }
  state.counters["bookmark_column"] = static_cast<double>(e->view.marks[0].x);
}
BENCHMARK(BM_TypeBeforeABookmarkOnALongLine)->Unit(benchmark::kMillisecond)->Iterations(200);

// The snapshot alone (a copy of the line list) on N lines.
void BM_Snapshot(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(bench::numberedLines(n));
  for (auto _ : state)
    benchmark::DoNotOptimize(e->doc.take(e->view));
}
BENCHMARK(BM_Snapshot)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kNanosecond);

// Typing at the end of one line of 10 million characters: the edit and its undo record.
void BM_TypeAtEndOfLongLine(benchmark::State& state) {
  constexpr int len = 10'000'000;
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(std::string(len, 'a'));
  e->view.move(e->doc, len, 0, false);
  for (auto _ : state) {
    if (!e->handle(typed(U'x'))) state.SkipWithError("handle failed");
  }
  state.counters["line_length"] = static_cast<double>(e->doc.line(0).size());
}
BENCHMARK(BM_TypeAtEndOfLongLine)->Unit(benchmark::kMillisecond)->Iterations(200);

// The column mappings that drawing a long line needs, on a 10 million character line with tabs
// now and then.
void BM_ColumnsOfLongLine(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10'000'000; ++i)
    text.push_back(i % 1000 == 0 ? '\t' : 'a');
  auto b = editor::Buffer::newBuffer(std::move(text));
  const editor::Line line = b->Line(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(editor::colIndex(line, 9'000'000, 8));
    benchmark::DoNotOptimize(editor::indexCol(line, 9'000'000, 8));
  }
}
BENCHMARK(BM_ColumnsOfLongLine)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Reading the lines a frame shows (60 of them) from the middle of a 10 million line document.
void BM_ReadWindowOfLines(benchmark::State& state) {
  auto b = editor::Buffer::newBuffer(bench::numberedLines(10'000'000));
  std::size_t chars = 0;
  for (auto _ : state) {
    for (int y = 5'000'000; y < 5'000'060; ++y)
      chars += b->Line(y).size();
  }
  benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_ReadWindowOfLines)->Unit(benchmark::kMicrosecond);

// The whole document as one UTF-8 string (what Save and the recovery copy write), 100 MB.
void BM_Text100MB(benchmark::State& state) {
  auto b = editor::Buffer::newBuffer(bench::asciiText(100'000'000));
  for (auto _ : state)
    benchmark::DoNotOptimize(b->String());
}
BENCHMARK(BM_Text100MB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same on a line of 10 million CJK characters (two bytes a code point, two columns each).
void BM_ColumnsOfLongWideLine(benchmark::State& state) {
  const editor::Line line(std::u32string(10'000'000, U'\u65E5'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(editor::colIndex(line, 18'000'000, 8));
    benchmark::DoNotOptimize(editor::indexCol(line, 9'000'000, 8));
  }
}
BENCHMARK(BM_ColumnsOfLongWideLine)->Unit(benchmark::kMillisecond);

// A 1 MB paste from the terminal (one KeyPaste event, CR LF lines as terminals send them) into
// the middle of a 100 MB document, through handle: the time of one paste, and how far the
// process's peak resident size rose above the loaded document during the pastes.
void BM_PasteIntoLargeDocument(benchmark::State& state) {
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(bench::asciiText(100u << 20));
  e->view.move(e->doc, 5, e->doc.lines() / 2, false);
  screen::Event paste;
  paste.Key = screen::KeyPaste;
  while (paste.Text.size() < (1u << 20))
    paste.Text += "    for (int i = 0; i < n; ++i) total += values[i];\r\n";
  const double loaded = static_cast<double>(bench::currentRSS());
  bench::resetPeak();
  for (auto _ : state) {
    if (!e->handle(paste)) state.SkipWithError("handle failed");
  }
  state.counters["doc_lines"] = static_cast<double>(e->doc.lines());
  state.counters["peak_rise_MB"] = (static_cast<double>(bench::peakRSS()) - loaded) / (1 << 20);
}
BENCHMARK(BM_PasteIntoLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

// The undo history of a 100 MB document (1.6 million lines): 2,000 changes, each on a line of
// its own so that each is a step. Reports how many steps are kept, the history's size as its
// budget counts it (the bound is the budget), and how far resident memory actually grew.
void BM_UndoHistoryOfLargeDocument(benchmark::State& state) {
  auto e = editor::Editor::New(nullptr, nullptr, {});
  e->SetText(bench::asciiText(100u << 20));
  const int lines = e->doc.lines();
  const double before = static_cast<double>(bench::currentRSS());
  int k = 0;
  for (auto _ : state) {
    e->view.move(e->doc, 3, static_cast<int>((static_cast<long long>(k++) * 7919) % lines), false);
    if (!e->handle(typed(U'x'))) state.SkipWithError("handle failed");
  }
  state.counters["doc_lines"] = static_cast<double>(lines);
  state.counters["undo_steps"] = static_cast<double>(e->doc.undo.undo.size());
  state.counters["history_MB"] = static_cast<double>(e->doc.undo.bytes) / (1 << 20);
  state.counters["budget_MB"] = static_cast<double>(e->doc.undo.budget) / (1 << 20);
  state.counters["rss_growth_MB"] = (static_cast<double>(bench::currentRSS()) - before) / (1 << 20);
}
BENCHMARK(BM_UndoHistoryOfLargeDocument)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

namespace {

// Typing 100 keys at the start (0), the middle (1) or the end (2) of one line of 100 MB of words
// and tabs, long lines wrapped (second argument 1) or not (0), each key handled as the event loop
// does (undo snapshot and record, the cursor shown) and the frame drawn: the median, 99th
// percentile and slowest time per key, in milliseconds (wall clock, so a busy machine shows in the
// slowest keys). Placing the cursor before the first key walks the whole line once; that walk is
// not timed.
void BM_TypeInHundredMegabyteLine(benchmark::State& state) {
  static const std::string words = "the quick brown fox\tjumps over the lazy dog; ";
  std::string text;
  text.reserve(100u << 20);
  while (text.size() < (100u << 20))
    text += words;
  GridScreen scr(80, 25);
  auto e = editor::Editor::New(&scr, nullptr, {});
  e->settings.wrapLines = state.range(1) != 0;
  e->applySettings();
  e->SetText(std::move(text));
  e->layout();
  const int len = static_cast<int>(e->doc.line(0).size());
  const int at[] = {0, len / 2, len};
  e->view.place(editor::indexCol(e->doc.line(0), at[state.range(0)], e->view.tabStop), 0);
  e->view.show(e->doc);
  e->draw();
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (int k = 0; k < 100; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      if (!e->handle(typed(U'a' + k % 26))) state.SkipWithError("handle failed");
      e->view.show(e->doc);
      e->draw();
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[(ms.size() * 99 + 99) / 100 - 1];  // nearest rank
  state.counters["max_ms"] = ms.back();
  state.counters["undo_steps"] = static_cast<double>(e->doc.undo.undo.size());
}
BENCHMARK(BM_TypeInHundredMegabyteLine)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
