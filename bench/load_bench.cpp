// Memory of a loaded document: the peak resident size of the whole process while a 100 MB ASCII
// text of about 1.7 million lines goes the way of a file (its bytes, decodeFile, SetText) into
// the editor, against the text's size. Its own program, so that no other benchmark raises the
// peak first.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/fileformat.h"

namespace {

constexpr std::size_t textBytes = 100'000'000;

void BM_Load100MB(benchmark::State& state) {
  auto e = editor::Editor::New(nullptr, nullptr, {});
  const std::size_t before = bench::currentRSS();
  int lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e->SetText("");
    std::string text = bench::asciiText(textBytes);  // the file's bytes, as read
    state.ResumeTiming();
    e->SetText(editor::decodeFile(std::move(text)).text);
    lines = e->doc.lines();
  }
  const double peak = static_cast<double>(bench::peakRSS());
  state.counters["lines"] = lines;
  state.counters["baseline_MB"] = static_cast<double>(before) / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_per_text"] = peak / textBytes;
  state.counters["loaded_per_text"] = static_cast<double>(bench::currentRSS()) / textBytes;
}
BENCHMARK(BM_Load100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
