// Opening a file of a gigabyte (16 million lines of 64 bytes; EDIT_BENCH_OPEN_MB sets another
// size) from the page cache, two ways: the plainest fast loop (read the whole file into one
// buffer of huge pages, then find every line feed with memchr and keep where each line starts),
// and the editor's own Open (read, check the UTF-8, build the line index, adopt the text). The
// editor is measured against the plain loop; run each benchmark in a process of its own
// (--benchmark_filter) for the peak memory, which is given per byte of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"

namespace {

std::size_t fileBytes() {
  const char* mb = std::getenv("EDIT_BENCH_OPEN_MB");
  return static_cast<std::size_t>(mb ? std::atol(mb) : 1024) << 20;
}

// The file, written once per process in lines of 64 bytes, and read once so that both ways
// start from the page cache.
const std::string& bigFile() {
  static bench::tempFolder folder;
  static const std::string path = [] {
    const std::string p = folder.dir + "/big.txt";
    FILE* f = std::fopen(p.c_str(), "wb");
    char line[80];
    for (std::size_t i = 0; i < fileBytes() / 64; ++i) {
      std::snprintf(line, sizeof line,
                    "%08zu The quick brown fox jumps over the lazy dog, 012345678\n", i + 1);
      std::fwrite(line, 1, 64, f);
    }
    std::fclose(f);
    (void)editor::OSFiles().ReadFile(p);
    return p;
  }();
  return path;
}

void report(benchmark::State& state, std::size_t lines) {
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["peak_per_file"] =
      static_cast<double>(bench::peakRSS()) / static_cast<double>(fileBytes());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes()));
}

void BM_PlainReadAndSplit(benchmark::State& state) {
  const std::string& path = bigFile();
  std::size_t lines = 0;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    ::fstat(fd, &st);
    const auto n = static_cast<std::size_t>(st.st_size);
    std::string data;
    data.resize_and_overwrite(n, [&](char* buf, std::size_t m) {
      // Huge pages: a fault per 2 MB rather than per 4 KB, which in a virtual machine is most of
      // the time of reading into fresh memory.
      base::preferHugePages(buf, m);
      std::size_t got = 0;
      while (got < m) {
        const ssize_t r = ::read(fd, buf + got, m - got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
      }
      return got;
    });
    ::close(fd);
    std::vector<std::uint32_t> starts;
    starts.reserve(n / 32);
    base::preferHugePages(starts.data(), starts.capacity() * sizeof(std::uint32_t));
    const char* p = data.data();
    const char* end = p + data.size();
    starts.push_back(0);
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      p = nl + 1;
      starts.push_back(static_cast<std::uint32_t>(p - data.data()));
    }
    lines = starts.size();
    benchmark::DoNotOptimize(starts.data());
  }
  report(state, lines);
}
BENCHMARK(BM_PlainReadAndSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditorOpen(benchmark::State& state) {
  const std::string& path = bigFile();
  editor::OSFiles files;
  auto e = editor::Editor::New(nullptr, &files, {});
  std::size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e->SetText("");
    state.ResumeTiming();
    if (!e->Open(path)) state.SkipWithError("open failed");
    lines = static_cast<std::size_t>(e->doc.lines());
  }
  report(state, lines);
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
