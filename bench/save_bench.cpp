// Saving a document of a gigabyte (see gigabyte.h for which file) until it is on the disk: the
// editor's save of the changed document (a temporary file beside the old one, written from the
// lines, flushed, renamed over it, the folder flushed), and the plain floor it is measured
// against, the file's bytes written from memory over an existing file in blocks of 1 MB and
// flushed, as `dd bs=1M conv=fsync` does (bench/gigabyte times dd itself too). Both write
// written.txt beside the file, on its disk, over the copy that an earlier run (or a first write
// outside the timing) left there: one copy at a time, and a second one only while a save writes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"
#include "gigabyte.h"

namespace {

bool writeAndSync(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t at = 0; ok && at < data.size();) {
    const ssize_t put =
        ::write(fd, data.data() + at, std::min<std::size_t>(1 << 20, data.size() - at));
    ok = put > 0;
    at += ok ? static_cast<std::size_t>(put) : 0;
  }
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

void BM_WriteAndSync(benchmark::State& state) {
  const std::string data = editor::OSFiles().ReadFile(bench::gigabyteFile()).value_or("");
  const std::string out = bench::besideGigabyteFile() + "/written.txt";
  if (!std::filesystem::exists(out) && !writeAndSync(out, data))
    state.SkipWithError("write failed");
  for (auto _ : state) {
    if (!writeAndSync(out, data)) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(data.size()) * state.iterations());
}
BENCHMARK(BM_WriteAndSync)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations())
    ->UseRealTime();

void BM_EditorSave(benchmark::State& state) {
  const std::string dir = bench::besideGigabyteFile();
  editor::OSFiles files(dir + "/recovery");
  auto e = editor::Editor::New(nullptr, &files, {});
  if (!e->Open(bench::gigabyteFile())) state.SkipWithError("open failed");
  e->typeRune('x');
  const std::string out = dir + "/written.txt";
  if (!std::filesystem::exists(out) && !e->saveTo(out)) state.SkipWithError("save failed");
  for (auto _ : state) {
    e->typeRune('x');
    if (!e->saveTo(out)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bench::gigabyteSize()) * state.iterations());
}
BENCHMARK(BM_EditorSave)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::iterations())
    ->UseRealTime();

}  // namespace
