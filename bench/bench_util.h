// Helpers shared by the benchmarks: documents of a given shape and the process's peak memory.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "screen/screen.h"

namespace bench {

// A screen that only keeps its cells, like the terminal's back grid.
class GridScreen : public screen::Screen {
 public:
  GridScreen(int w, int h) : w_(w), h_(h), cells_(w * h) {}
  screen::Caps Caps() override { return {16, false, false}; }
  base::Status Flush() override { return base::ok; }
  base::Result<screen::Event> PollEvent() override { return std::unexpected(screen::EndOfInput()); }
  void SetCell(std::intptr_t x, std::intptr_t y, screen::Cell c) override {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) cells_[y * w_ + x] = c;
  }
  void ShowCursor(std::intptr_t, std::intptr_t, screen::Cursor) override {}
  Dim Size() override { return {w_, h_}; }

 private:
  int w_, h_;
  std::vector<screen::Cell> cells_;
};

// runLikeTheEditor gives the process a thread besides its own, once. The editor never runs
// without others (the terminal's input and size threads, the termination watcher), and from the
// second thread on the C library's allocator takes its locks and shared pointers count with atomic
// instructions, for good: a benchmark alone on its thread would be spared what the editor pays.
inline void runLikeTheEditor() {
  static const bool started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)started;
}

// The event of a key without modifiers.
inline screen::Event key(screen::Key k) {
  screen::Event ev{};
  ev.Key = k;
  return ev;
}

// The event of a typed character.
inline screen::Event typed(char32_t r) {
  screen::Event ev{};
  ev.Key = screen::KeyRune;
  ev.Rune = static_cast<decltype(ev.Rune)>(r);
  return ev;
}

// A text of about `bytes` bytes of ASCII lines 30 to 88 characters long (59 on average, as in
// source code and prose), built in one allocation as a file read would leave it.
inline std::string asciiText(std::size_t bytes) {
  std::string s;
  s.reserve(bytes);
  std::uint32_t x = 12345;
  while (s.size() < bytes) {
    x = x * 1103515245u + 12345u;
    std::size_t len = 30 + (x >> 16) % 59;
    if (s.size() + len + 1 > bytes) len = bytes - s.size() - 1;
    for (std::size_t i = 0; i < len; ++i)
      s.push_back(static_cast<char>('a' + (i * 7 + x) % 26));
    s.push_back('\n');
  }
  return s;
}

// `lines` short lines ("line 123").
inline std::string numberedLines(std::size_t lines) {
  std::string s;
  s.reserve(lines * 13);
  for (std::size_t i = 0; i < lines; ++i) {
    if (i) s.push_back('\n');
    s += "line ";
    s += std::to_string(i);
  }
  return s;
}

// The number after `key` in a /proc file of "key: value" lines, 0 where it cannot be read.
inline std::uint64_t procField(const char* path, std::string_view key) {
  std::ifstream f(path);
  std::string k;
  while (f >> k) {
    if (k == key) {
      std::uint64_t n = 0;
      f >> n;
      return n;
    }
    std::getline(f, k);
  }
  return 0;
}

// Peak resident memory of this process in bytes (VmHWM), 0 where it cannot be read.
inline std::size_t peakRSS() {
  return procField("/proc/self/status", "VmHWM:") * 1024;
}

inline std::size_t currentRSS() {
  return procField("/proc/self/status", "VmRSS:") * 1024;
}

// Starts a new peak for peakRSS: the peak becomes the current resident size (Linux).
inline void resetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// A folder of its own under the system's temporary folder for the files a benchmark reads and
// writes, removed with them when the program ends.
class tempFolder {
 public:
  tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "edit-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? pattern : ".";
  }
  tempFolder(const tempFolder&) = delete;
  tempFolder& operator=(const tempFolder&) = delete;
  ~tempFolder() {
    std::error_code ec;
    if (dir != ".") std::filesystem::remove_all(dir, ec);
  }

  // write puts data in a file of the folder and gives the file's path.
  std::string write(const char* name, const std::string& data) const {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
  }

  std::string dir;
};

}  // namespace bench
