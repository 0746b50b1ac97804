// Reading and decoding, and encoding and safely writing, large text files: a 100 MB ASCII file of
// about 1.7 million lines (with LF and with CR LF endings) and a 40 MB file of UTF-8 text. The
// files are made in a temporary folder when the program starts. Besides the time, peak_MB is how
// far the process's peak memory rose above what it held before one read and decode.
#include <benchmark/benchmark.h>
#include <random>
#include <string>

#include "bench_util.h"
#include "editor/files/fileformat.h"
#include "editor/files/osfiles.h"

namespace {

struct corpus : bench::tempFolder {
  std::string ascii, crlf, utf8;

  corpus() {
    ascii = make("ascii.txt", 100'000'000, false, false);
    crlf = make("crlf.txt", 100'000'000, true, false);
    utf8 = make("utf8.txt", 40'000'000, false, true);
  }
  // make writes lines of words, 20 to 98 bytes long (59 on average), until size bytes.
  std::string make(const char* name, std::size_t size, bool crlfEndings, bool wide) {
    static const char* asciiWords[] = {"the",   "editor", "keeps",  "every", "line", "as",    "a",
                                       "value", "and",    "writes", "files", "back", "safely"};
    static const char* wideWords[] = {"γράμμα", "текст",  "строка", "文字", "編集", "naïve",
                                      "façade", "Ελλάδα", "═══",    "→",    "plain"};
    std::mt19937 rng(42);
    std::string data;
    data.reserve(size + 200);
    while (data.size() < size) {
      const std::size_t target = data.size() + 20 + rng() % 79;
      while (data.size() < target) {
        data += wide && rng() % 2 ? wideWords[rng() % std::size(wideWords)]
                                  : asciiWords[rng() % std::size(asciiWords)];
        data += ' ';
      }
      data += crlfEndings ? "\r\n" : "\n";
    }
    return write(name, data);
  }
};

const corpus& files() {
  static const corpus c;
  return c;
}

// peakMB runs one read and decode and gives how far the peak resident size rose above the
// resident size before it (Linux: the peak is reset through clear_refs).
double peakMB(const std::string& path) {
  bench::resetPeak();
  const std::size_t before = bench::currentRSS();
  {
    editor::decoded d = editor::decodeFile(editor::OSFiles().ReadFile(path).value());
    benchmark::DoNotOptimize(d.text.data());
  }
  return (static_cast<double>(bench::peakRSS()) - static_cast<double>(before)) / (1024.0 * 1024.0);
}

void readDecode(benchmark::State& state, const std::string& path) {
  editor::OSFiles os;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto read = os.ReadFile(path);
    if (!read) {
      state.SkipWithError(read.error().text.c_str());
      return;
    }
    bytes = read->size();
    editor::decoded d = editor::decodeFile(std::move(*read));
    benchmark::DoNotOptimize(d.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["peak_MB"] = peakMB(path);
}

void encodeWrite(benchmark::State& state, const std::string& path) {
  editor::OSFiles os;
  const editor::decoded d = editor::decodeFile(os.ReadFile(path).value());
  const std::string out = files().dir + "/out.txt";
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string encoded = editor::encodeFile(d.text, d.fmt);
    bytes = encoded.size();
    if (auto st = os.WriteFile(out, encoded); !st) {
      state.SkipWithError(st.error().text.c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

void BM_ReadDecodeASCII(benchmark::State& s) {
  readDecode(s, files().ascii);
}
void BM_ReadDecodeASCII_CRLF(benchmark::State& s) {
  readDecode(s, files().crlf);
}
void BM_ReadDecodeUTF8(benchmark::State& s) {
  readDecode(s, files().utf8);
}
void BM_EncodeWriteASCII(benchmark::State& s) {
  encodeWrite(s, files().ascii);
}
void BM_EncodeWriteASCII_CRLF(benchmark::State& s) {
  encodeWrite(s, files().crlf);
}
void BM_EncodeWriteUTF8(benchmark::State& s) {
  encodeWrite(s, files().utf8);
}

#define FILE_BENCH(fn)                \
  BENCHMARK(fn)                       \
      ->Unit(benchmark::kMillisecond) \
      ->UseRealTime()                 \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly()

FILE_BENCH(BM_ReadDecodeASCII);
FILE_BENCH(BM_ReadDecodeASCII_CRLF);
FILE_BENCH(BM_ReadDecodeUTF8);
FILE_BENCH(BM_EncodeWriteASCII);
FILE_BENCH(BM_EncodeWriteASCII_CRLF);
FILE_BENCH(BM_EncodeWriteUTF8);

}  // namespace
