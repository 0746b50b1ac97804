// Opening a file of a gigabyte from the page cache (see gigabyte.h for which file): the plainest
// fast loop, read-and-split (read the whole file into one buffer, then find every line feed with
// memchr and keep where each line starts), with the ways of getting the bytes into memory that
// were weighed for the editor's reading; and the editor's own Open (read, check the UTF-8, build
// the line index, adopt the text), which is measured against the plain loop. peak_per_file is
// how far the process's peak resident size rose during one run, against the file's size.
//
// The ways (the argument of BM_ReadAndSplit):
//   0 plain      one read into fresh memory: a page fault for every 4 KB of it
//   1 huge       the same under huge pages (MADV_HUGEPAGE): a fault per 2 MB, but where memory is
//                fragmented the system first compacts it, at any cost
//   2 prefault   fresh memory mapped with MAP_POPULATE, then one read
//   3 threads    four threads read 8 MB pieces side by side (pread), the way the editor reads
//   4 mapped     the file mapped (MAP_PRIVATE | MAP_POPULATE): no copy, but no bytes of one's own
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/memory.h"
#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"
#include "gigabyte.h"

namespace {

void readFully(int fd, char* buf, std::size_t n, std::size_t at = 0) {
  for (std::size_t got = 0; got < n;) {
    const ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(at + got));
    if (r <= 0) return;
    got += static_cast<std::size_t>(r);
  }
}

// Where every line starts.
std::size_t split(const char* d, std::size_t n) {
  std::vector<std::uint32_t> starts;
  starts.reserve(n / 32);
  const char* p = d;
  const char* end = d + n;
  starts.push_back(0);
  while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
    p = nl + 1;
    starts.push_back(static_cast<std::uint32_t>(p - d));
  }
  benchmark::DoNotOptimize(starts.data());
  return starts.size();
}

// What a way read the file into, kept until the timing is paused: giving back a gigabyte takes a
// tenth of a second, and the editor's Open is not timed for that either.
struct held {
  std::string data;
  void* mapped = nullptr;
  std::size_t size = 0;
  held() = default;
  held(const held&) = delete;
  held& operator=(const held&) = delete;
  ~held() {
    if (mapped) ::munmap(mapped, size);
  }
};

std::size_t readAndSplit(int way, int fd, std::size_t n, held& out) {
  if (way == 2 || way == 4) {
    void* m = way == 2
                  ? ::mmap(nullptr, n, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                  : ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (m == MAP_FAILED) return 0;
    out.mapped = m;
    out.size = n;
    char* buf = static_cast<char*>(m);
    if (way == 2) readFully(fd, buf, n);
    return split(buf, n);
  }
  out.data.resize_and_overwrite(n, [&](char* buf, std::size_t m) {
    if (way == 1) base::preferHugePages(buf, m);
    if (way != 3) {
      readFully(fd, buf, m);
      return m;
    }
    constexpr std::size_t piece = std::size_t{1} << 23;
    std::atomic<std::size_t> next{0};
    auto take = [&] {
      for (std::size_t at; (at = next.fetch_add(1) * piece) < m;)
        readFully(fd, buf + at, std::min(piece, m - at), at);
    };
    std::vector<std::thread> readers;
    for (int k = 1; k < 4; ++k)
      readers.emplace_back(take);
    take();
    for (auto& t : readers)
      t.join();
    return m;
  });
  return split(out.data.data(), out.data.size());
}

void report(benchmark::State& state, std::size_t lines, double peak) {
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["peak_per_file"] = peak / bench::gigabyteSize();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::gigabyteSize()));
}

void BM_ReadAndSplit(benchmark::State& state) {
  const std::string& path = bench::gigabyteFile();
  std::size_t lines = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::resetPeak();
    const auto before = static_cast<double>(bench::currentRSS());
    state.ResumeTiming();
    auto kept = std::make_unique<held>();
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    ::fstat(fd, &st);
    lines = readAndSplit(static_cast<int>(state.range(0)), fd, static_cast<std::size_t>(st.st_size),
                         *kept);
    ::close(fd);
    state.PauseTiming();
    peak = static_cast<double>(bench::peakRSS()) - before;
    kept.reset();
    state.ResumeTiming();
  }
  report(state, lines, peak);
}
BENCHMARK(BM_ReadAndSplit)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations())
    ->UseRealTime();

void BM_EditorOpen(benchmark::State& state) {
  const std::string& path = bench::gigabyteFile();
  editor::OSFiles files(bench::besideGigabyteFile() + "/recovery");
  std::size_t lines = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = editor::Editor::New(nullptr, &files, {});
    bench::resetPeak();
    const auto before = static_cast<double>(bench::currentRSS());
    state.ResumeTiming();
    if (!e->Open(path)) state.SkipWithError("open failed");
    state.PauseTiming();
    peak = static_cast<double>(bench::peakRSS()) - before;
    lines = static_cast<std::size_t>(e->doc.lines());
    e.reset();
    state.ResumeTiming();
  }
  report(state, lines, peak);
}
BENCHMARK(BM_EditorOpen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations())
    ->UseRealTime();

}  // namespace
