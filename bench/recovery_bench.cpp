// The recovery copies of a large document in its first 30 seconds of typing: 150 keys, one every
// 200 ms (5 a second), in the middle of a document opened from a file, each handled as the event
// loop handles it (the edit and its undo record, the copy when it falls due, the frame drawn and
// flushed to a scripted screen), with the copies going to a real folder. Reported: the bytes the
// process wrote in those 30 seconds (all of them the copies: nothing else is written), and the
// time from the first key to the moment a copy on disk holds it. At the end the copy is read back
// from the folder by a store of its own and compared with the text (copy_ok).
//
// The 1 GB case needs some 4 GB of memory and runs only with EDIT_BENCH_GB=1 in the environment.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"

namespace {

using namespace std::chrono;

std::uint64_t bytesWritten() {
  return bench::procField("/proc/self/io", "wchar:");
}

void firstSeconds(benchmark::State& state, std::size_t bytes) {
  for (auto _ : state) {
    bench::tempFolder dir;
    const std::string path = dir.write("doc.txt", bench::asciiText(bytes));
    const std::string rec = dir.dir + "/recovery";
    editor::OSFiles os(rec);
    bench::GridScreen scr(80, 25);
    auto e = editor::Editor::New(&scr, &os, {});
    if (!e->Open(path)) {
      state.SkipWithError("open failed");
      return;
    }
    e->view.move(e->doc, 20, e->doc.lines() / 2, false);
    e->draw();
    (void)scr.Flush();

    const std::uint64_t wrote = bytesWritten();
    constexpr int count = 150;
    constexpr auto every = milliseconds(200);
    std::uint64_t firstState = 0;
    system_clock::time_point firstKey{};
    double toCopy = -1;
    auto noteCopy = [&] {
      if (toCopy < 0 && firstState != 0 && e->doc.rec.state >= firstState) {
        toCopy = duration<double, std::milli>(e->doc.rec.saved - firstKey).count();
      }
    };
    const auto start = steady_clock::now();
    for (int k = 0; k < count; ++k) {
      const auto due = start + k * every;
      while (steady_clock::now() < due) {
        const auto wait = e->copyWait();
        const auto left = duration_cast<milliseconds>(due - steady_clock::now());
        if (wait && *wait <= left) {
          std::this_thread::sleep_for(*wait);
          e->saveRecovery(false, true);
          noteCopy();
          e->draw();
          (void)scr.Flush();
        } else {
          std::this_thread::sleep_until(due);
        }
      }
      if (k == 0) firstKey = system_clock::now();
      if (!e->handle(bench::typed(static_cast<char32_t>('a' + k % 26)))) {
        state.SkipWithError("handle failed");
        return;
      }
      if (k == 0) firstState = e->doc.undo.state;
      e->view.show();
      e->saveRecovery(false);
      noteCopy();
      e->publish();
      e->draw();
      (void)scr.Flush();
    }
    const double written = static_cast<double>(bytesWritten() - wrote);
    // Whatever was still under way, and the last keys, as the loop's end writes them.
    e->collectCopy(true);
    noteCopy();
    e->saveRecovery(true);
    editor::OSFiles reader(rec);
    auto back = reader.LoadRecovery(path);

    state.counters["written_MB_30s"] = written / 1e6;
    state.counters["first_key_to_copy_ms"] = toCopy;
    state.counters["copy_ok"] = back && *back == e->saveBytes() ? 1 : 0;
  }
}

void registerAll() {
  struct size {
    const char* name;
    std::size_t bytes;
  };
  std::vector<size> sizes = {{"100MB", 100'000'000}};
  if (const char* gb = ::getenv("EDIT_BENCH_GB"); gb && std::string(gb) == "1") {
    sizes.push_back({"1GB", 1'000'000'000});
  }
  for (const auto& z : sizes) {
    const std::string name = std::string("BM_RecoveryFirst30s/") + z.name;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [z](benchmark::State& st) { firstSeconds(st, z.bytes); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
}

const bool registered = (registerAll(), true);

}  // namespace
