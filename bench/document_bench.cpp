// Documents end to end through the editor: Open (read, decode, build the document ready to draw)
// of a 100 MB ASCII file of about 1.7 million lines and of a 40 MB UTF-8 file, Save of the
// 100 MB document (join, encode, write, fsync, rename), also over a file that carries an access
// control list and extended attributes, and over a hard-linked one (in place), and one recovery
// copy of it. The files
// live in a temporary folder made when the program starts. open_peak_per_file is how far the
// process's peak resident size rose during one Open, against the file's size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench_util.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"

namespace {

struct corpus : bench::tempFolder {
  std::string ascii, utf8;

  corpus() {
    ascii = write("ascii.txt", bench::asciiText(100'000'000));
    std::string wide;
    wide.reserve(40'000'100);
    while (wide.size() < 40'000'000)
      wide += "γράμμα текст 文字 編集 naïve façade plain words\n";
    utf8 = write("utf8.txt", wide);
  }
};

const corpus& files() {
  static const corpus c;
  return c;
}

void open(benchmark::State& state, const std::string& path) {
  editor::OSFiles os(files().dir + "/recovery");
  const auto size = static_cast<double>(std::filesystem::file_size(path));
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = editor::Editor::New(nullptr, &os, {});
    bench::resetPeak();
    const std::size_t before = bench::currentRSS();
    state.ResumeTiming();
    if (auto st = e->Open(path); !st) {
      state.SkipWithError(st.error().text.c_str());
      return;
    }
    benchmark::DoNotOptimize(e->doc.lines());
    state.PauseTiming();
    peak = (static_cast<double>(bench::peakRSS()) - static_cast<double>(before)) / size;
    e.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
  state.counters["open_peak_per_file"] = peak;
}

void BM_Open100MBASCII(benchmark::State& s) {
  open(s, files().ascii);
}
void BM_Open40MBUTF8(benchmark::State& s) {
  open(s, files().utf8);
}

// A changed 100 MB document, saved or copied again and again.
struct changed {
  editor::OSFiles os{files().dir + "/recovery"};
  std::unique_ptr<editor::Editor> e = editor::Editor::New(nullptr, &os, {});
  changed() {
    (void)e->Open(files().ascii);
    e->typeRune('x');
  }
};

void BM_Save100MB(benchmark::State& state) {
  changed c;
  const std::string out = files().dir + "/saved.txt";
  for (auto _ : state) {
    if (!c.e->saveTo(out)) {
      state.SkipWithError("save failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(100'000'000) * state.iterations());
}

// The attributes that a save must carry over: an access control list giving the user nobody
// read and write (in the system's own format: a version, then tag, permissions and id for each
// entry), and two attributes of the user's.
const std::string& aclNobodyRW() {
  static const std::string acl = [] {
    auto u16 = [](std::string& s, unsigned v) {
      s.push_back(static_cast<char>(v & 0xff));
      s.push_back(static_cast<char>(v >> 8));
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
      u16(s, v & 0xffff);
      u16(s, v >> 16);
    };
    std::string s;
    u32(s, 2);
    const struct {
      unsigned tag, perm;
      std::uint32_t id;
    } entries[] = {
        {0x01, 6, ~0u}, {0x02, 6, 65534}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}};
    for (const auto& e : entries) {
      u16(s, e.tag);
      u16(s, e.perm);
      u32(s, e.id);
    }
    return s;
  }();
  return acl;
}

bool setAttributes(const std::string& path) {
  const std::string& acl = aclNobodyRW();
  return ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0 &&
         ::setxattr(path.c_str(), "user.origin", "bench", 5, 0) == 0 &&
         ::setxattr(path.c_str(), "user.checksum", "0123456789abcdef", 16, 0) == 0;
}

bool attributesKept(const std::string& path) {
  char buf[256];
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", buf, sizeof buf);
  return n == static_cast<ssize_t>(aclNobodyRW().size()) &&
         std::string(buf, static_cast<std::size_t>(n)) == aclNobodyRW() &&
         ::getxattr(path.c_str(), "user.origin", buf, sizeof buf) == 5;
}

// The same save over a file with an access control list and attributes of its own, set again
// before each save (outside the timing) for a build whose save drops them. attributes_kept is 1
// when every save kept them.
void BM_Save100MBKeepingAttributes(benchmark::State& state) {
  changed c;
  const std::string out = files().dir + "/attributed.txt";
  if (!c.e->saveTo(out) || !setAttributes(out)) {
    state.SkipWithError("this file system keeps no access control lists or user attributes");
    return;
  }
  bool kept = true;
  for (auto _ : state) {
    state.PauseTiming();
    (void)setAttributes(out);
    state.ResumeTiming();
    if (!c.e->saveTo(out)) {
      state.SkipWithError("save failed");
      return;
    }
    state.PauseTiming();
    kept = kept && attributesKept(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(100'000'000) * state.iterations());
  state.counters["attributes_kept"] = kept ? 1 : 0;
}

// The save of a file with a second name (a hard link), which is written over in place: the
// recovery copy of the new text and a copy of the old bytes go to disk first. links_kept is 1
// when every save left both names on one file.
void BM_Save100MBInPlace(benchmark::State& state) {
  changed c;
  const std::string out = files().dir + "/linked.txt";
  const std::string other = files().dir + "/linked-too.txt";
  ::unlink(other.c_str());  // from the repetition before
  if (!c.e->saveTo(out) || ::link(out.c_str(), other.c_str()) != 0) {
    state.SkipWithError("no hard link can be made here");
    return;
  }
  bool kept = true;
  for (auto _ : state) {
    if (!c.e->saveTo(out)) {
      state.SkipWithError("save failed");
      return;
    }
    state.PauseTiming();
    struct stat st;
    kept = kept && ::stat(out.c_str(), &st) == 0 && st.st_nlink == 2;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(100'000'000) * state.iterations());
  state.counters["links_kept"] = kept ? 1 : 0;
}

void BM_RecoveryCopy100MB(benchmark::State& state) {
  changed c;
  for (auto _ : state) {
    c.e->doc.markChanged();  // a further change since the last copy
    c.e->saveRecovery(true);
    if (c.e->doc.rec.state != c.e->doc.undo.state) {
      state.SkipWithError("copy failed");
      return;
    }
  }
  c.e->removeRecovery(c.e->doc.file.name);
  state.SetBytesProcessed(static_cast<std::int64_t>(100'000'000) * state.iterations());
}

// What a copy that falls due costs the editor's thread while typing in the 100 MB document: the
// copy itself is written in the background, and waited for outside the timing.
void BM_CopyDueWhileTyping100MB(benchmark::State& state) {
  changed c;
  for (auto _ : state) {
    c.e->doc.rec.saved = {};
    if (!c.e->handle(bench::typed('y'))) {
      state.SkipWithError("typing failed");
      return;
    }
    c.e->saveRecovery(false);
    state.PauseTiming();
    c.e->collectCopy(true);
    state.ResumeTiming();
  }
  c.e->removeRecovery(c.e->doc.file.name);
}

BENCHMARK(BM_Open100MBASCII)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Open40MBUTF8)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Save100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Save100MBKeepingAttributes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_Save100MBInPlace)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RecoveryCopy100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopyDueWhileTyping100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
