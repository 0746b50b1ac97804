// Typing with recovery copies: 100 keys, one every 50 ms, in the middle of a document opened from a
// file, each handled as the event loop handles it (the edit and its undo record, the copy when it
// falls due, the frame drawn and flushed to a scripted screen), with the copies going to a real
// folder. Reported: the bytes the process wrote per second of typing (nearly all of them the
// copies), and the same from the first completed copy on, the peak resident memory while typing and
// after opening, and the median and 99th percentile time per key.
//
// "whole" runs the same with a store that can only write whole copies, as a large document was
// copied before its copies had a journal. The 1 GB cases need some 2.5 GB of memory and run only
// with EDIT_BENCH_GB=1 in the environment.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"

namespace {

using namespace std::chrono;

// Bytes this process has handed to write(2) so far, to any file.
std::uint64_t bytesWritten() {
  return bench::procField("/proc/self/io", "wchar:");
}

// OSFiles without its journal: every copy is the whole document.
class wholeCopies final : public editor::Files,
                          public editor::Stater,
                          public editor::RecoveryStore,
                          public editor::StreamWriter {
 public:
  explicit wholeCopies(std::string dir) : os_(std::move(dir)) {}
  base::Result<std::string> Abs(const std::string& p) override { return os_.Abs(p); }
  std::vector<std::string> Drives() override { return os_.Drives(); }
  Listing ReadDir(const std::string& d) override { return os_.ReadDir(d); }
  base::Result<std::string> ReadFile(const std::string& p) override { return os_.ReadFile(p); }
  base::Status WriteFile(const std::string& p, const std::string& d) override {
    return os_.WriteFile(p, d);
  }
  base::Result<editor::FileInfo> Stat(const std::string& p) override { return os_.Stat(p); }
  base::Result<std::string> LoadRecovery(const std::string& p) override {
    return os_.LoadRecovery(p);
  }
  base::Result<std::vector<std::string>> RecoveryFiles() override { return os_.RecoveryFiles(); }
  base::Status RemoveRecovery(const std::string& p) override { return os_.RemoveRecovery(p); }
  base::Status SaveRecovery(const std::string& p, const std::string& d) override {
    return os_.SaveRecovery(p, d);
  }
  bool HoldsRecovery(const std::string& p) override { return os_.HoldsRecovery(p); }
  base::Status WriteFileFrom(const std::string& p, const editor::byteSource& s) override {
    return os_.WriteFileFrom(p, s);
  }
  base::Status SaveRecoveryFrom(const std::string& p, const editor::byteSource& s) override {
    return os_.SaveRecoveryFrom(p, s);
  }

 private:
  editor::OSFiles os_;
};

enum shape { lines, oneLine };

std::string document(std::size_t bytes, shape s) {
  if (s == lines) return bench::asciiText(bytes);
  std::string text(bytes - 1, 'a');
  for (std::size_t i = 0; i < text.size(); i += 64)
    text[i] = 'b';
  return text + "\n";
}

void typing(benchmark::State& state, std::size_t bytes, shape s, bool journal) {
  for (auto _ : state) {
    bench::tempFolder dir;
    const std::string path = dir.write("doc.txt", document(bytes, s));
    editor::OSFiles os(dir.dir + "/recovery");
    wholeCopies whole(dir.dir + "/recovery");
    editor::Files* files = journal ? static_cast<editor::Files*>(&os) : &whole;
    bench::GridScreen scr(80, 25);
    bench::resetPeak();
    auto e = editor::Editor::New(&scr, files, {});
    if (!e->Open(path)) {
      state.SkipWithError("open failed");
      return;
    }
    const double openPeak = static_cast<double>(bench::peakRSS());
    e->view.move(e->doc, s == lines ? 20 : static_cast<int>(bytes / 2),
                 s == lines ? e->doc.lines() / 2 : 0, false);
    e->draw();
    (void)scr.Flush();

    bench::resetPeak();
    const std::uint64_t wrote = bytesWritten();
    std::vector<double> keys;
    // After the first copy, a document with a journal writes only what changed.
    std::optional<std::pair<std::uint64_t, steady_clock::time_point>> firstCopy;
    const auto start = steady_clock::now();
    constexpr int count = 100;
    constexpr auto every = milliseconds(50);
    for (int k = 0; k < count; ++k) {
      // Until the key is due, the loop waits for input and writes a copy that falls due meanwhile.
      const auto due = start + k * every;
      while (steady_clock::now() < due) {
        const auto wait = e->copyWait();
        const auto left = duration_cast<milliseconds>(due - steady_clock::now());
        if (wait && *wait <= left) {
          std::this_thread::sleep_for(*wait);
          e->saveRecovery(false, true);
          e->draw();
          (void)scr.Flush();
        } else {
          std::this_thread::sleep_until(due);
        }
      }
      const auto t0 = steady_clock::now();
      if (!e->handle(bench::typed(static_cast<char32_t>('a' + k % 26)))) {
        state.SkipWithError("handle failed");
        return;
      }
      e->view.show();
      e->saveRecovery(false);
      e->publish();
      e->draw();
      (void)scr.Flush();
      keys.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
      if (!firstCopy && e->doc.rec.state != 0) firstCopy = {bytesWritten(), steady_clock::now()};
    }
    // The copy of the last keys, as the loop writes it when no key comes for a second.
    e->collectCopy(true);
    e->saveRecovery(false, true);
    e->collectCopy(true);
    const double seconds = duration<double>(steady_clock::now() - start).count();
    const double written = static_cast<double>(bytesWritten() - wrote);

    std::sort(keys.begin(), keys.end());
    state.counters["key_median_ms"] = keys[keys.size() / 2];
    state.counters["key_p99_ms"] = keys[keys.size() * 99 / 100];
    state.counters["written_MB_per_s"] = written / seconds / 1e6;
    state.counters["typing_s"] = seconds;
    if (firstCopy) {
      state.counters["after_first_MB_per_s"] =
          static_cast<double>(bytesWritten() - firstCopy->first) /
          duration<double>(steady_clock::now() - firstCopy->second).count() / 1e6;
    }
    state.counters["peak_typing_MB"] = static_cast<double>(bench::peakRSS()) / 1e6;
    state.counters["peak_open_MB"] = openPeak / 1e6;
    state.counters["kept"] = e->ChangesKept() ? 1 : 0;
  }
}

void registerAll() {
  struct size {
    const char* name;
    std::size_t bytes;
    shape s;
  };
  std::vector<size> sizes = {
      {"1MB", 1'000'000, lines},
      {"100MB", 100'000'000, lines},
      {"100MB_one_line", 100'000'000, oneLine},
  };
  if (const char* gb = ::getenv("EDIT_BENCH_GB"); gb && std::string(gb) == "1") {
    sizes.push_back({"1GB", 1'000'000'000, lines});
  }
  for (const auto& z : sizes) {
    for (const bool journal : {true, false}) {
      const std::string name =
          std::string("BM_Typing/") + z.name + (journal ? "/journal" : "/whole");
      benchmark::RegisterBenchmark(
          name.c_str(), [z, journal](benchmark::State& st) { typing(st, z.bytes, z.s, journal); })
          ->Iterations(1)
          ->Unit(benchmark::kSecond)
          ->UseRealTime();
    }
  }
}

const bool registered = (registerAll(), true);

}  // namespace
