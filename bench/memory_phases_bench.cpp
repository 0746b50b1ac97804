// Peak memory of the whole process through the life of a 100 MB document: Open, typing (with the
// copies that fall due meanwhile, written in the background), a recovery copy at the end of the
// loop, and Save. Each phase starts a new peak; its counter is the process's peak resident size
// during the phase against the file's size, so 1.0 means "as much memory as the file is large".
// The document itself (about the file's size; counter "held") is held through every phase after
// Open.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"

namespace {

void BM_PeakByPhase100MB(benchmark::State& state) {
  bench::tempFolder dir;
  const std::string path = dir.write("doc.txt", bench::asciiText(100'000'000));
  const auto size = static_cast<double>(std::filesystem::file_size(path));
  editor::OSFiles os(dir.dir + "/recovery");
  auto phase = [&](const char* name, auto&& run) {
    bench::resetPeak();
    run();
    state.counters[name] = static_cast<double>(bench::peakRSS()) / size;
  };
  for (auto _ : state) {
    auto e = editor::Editor::New(nullptr, &os, {});
    phase("open", [&] {
      if (!e->Open(path)) state.SkipWithError("open failed");
    });
    // What the open document holds, the floor under every later phase.
    state.counters["held"] = static_cast<double>(bench::currentRSS()) / size;
    phase("typing", [&] {
      for (char32_t r : std::u32string(U"typing a few words")) {
        e->doc.rec.saved = {};  // every key finds a copy due, the worst case
        (void)e->handle(bench::typed(r));
        e->saveRecovery(false);
      }
      e->collectCopy(true);
    });
    phase("copy", [&] {
      (void)e->handle(bench::typed('!'));
      e->saveRecovery(true);
    });
    phase("save", [&] {
      if (!e->saveTo(dir.dir + "/saved.txt")) state.SkipWithError("save failed");
    });
  }
}

BENCHMARK(BM_PeakByPhase100MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
