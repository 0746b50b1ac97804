// The file of a gigabyte that the open and save benchmarks share: the one EDIT_BENCH_FILE names
// (bench/gigabyte makes it with bench/big-text: ten copies of 100 MB of prose-like text in 1.6
// million lines), or else one written here in the system's temporary folder, EDIT_BENCH_OPEN_MB
// megabytes (1024 unless set) of numbered lines of 64 bytes. Either is read once first, so that
// every run starts from the page cache.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_util.h"

namespace bench {

// How many times each benchmark runs in one process (EDIT_BENCH_ITERATIONS, 3 unless set):
// bench/gigabyte runs one a process, for a fresh process's memory every time.
inline int iterations() {
  const char* n = std::getenv("EDIT_BENCH_ITERATIONS");
  return n ? std::max(1, std::atoi(n)) : 3;
}

inline const std::string& gigabyteFile() {
  runLikeTheEditor();
  static tempFolder folder;
  static const std::string path = [] {
    std::string p;
    if (const char* named = std::getenv("EDIT_BENCH_FILE")) {
      p = named;
    } else {
      const char* mb = std::getenv("EDIT_BENCH_OPEN_MB");
      const std::size_t bytes = static_cast<std::size_t>(mb ? std::atol(mb) : 1024) << 20;
      p = folder.dir + "/big.txt";
      FILE* f = std::fopen(p.c_str(), "wb");
      char line[80];
      for (std::size_t i = 0; i < bytes / 64; ++i) {
        std::snprintf(line, sizeof line,
                      "%08zu The quick brown fox jumps over the lazy dog, 012345678\n", i + 1);
        std::fwrite(line, 1, 64, f);
      }
      std::fclose(f);
    }
    // Through a small buffer: a process that had a gigabyte of memory and gave it back would
    // open the file into memory that is ready, not fresh.
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
      static char chunk[1 << 16];
      while (std::fread(chunk, 1, sizeof chunk, f) == sizeof chunk) {
      }
      std::fclose(f);
    }
    return p;
  }();
  return path;
}

inline double gigabyteSize() {
  return static_cast<double>(std::filesystem::file_size(gigabyteFile()));
}

// A folder on the same disk as the file, for what a benchmark writes: the file's own, when it was
// named, else the temporary one.
inline std::string besideGigabyteFile() {
  return std::filesystem::path(gigabyteFile()).parent_path().string();
}

}  // namespace bench
