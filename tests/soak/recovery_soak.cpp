// Recovery copies under SIGKILL: for each seed a child process runs the editor on a document large
// enough for copies with a journal (one of many lines; one of a single line of millions of
// characters, whose copies record changes within the line; and a large one, whose first base takes
// a while to write), types and pastes at random with copies falling due all the time (among them
// new bases, written in the background while the journal goes on, and for odd seeds the first base
// at once, as when a journal on the document's file has grown old), and is killed at a random
// moment. What the recovery store then gives back must be the document as the last completed copy
// held it, or as a copy that was under way held it; never an older text, a mixture, or nothing once
// a copy was completed.
//
// The child tells the parent on a pipe, before each copy may start, the digest of the text it is
// about to copy ("S"), after a copy is complete, the digest of the text it holds ("D"), and when a
// base begins to be written in the background ("B").
//
//   recovery_soak [SEEDS] [FIRST_SEED]     (100 seeds from 1 when not given)
//
// The large document is of 64 MB; with EDIT_SOAK_GB=1 in the environment, of 1 GB (which takes
// some 4 GB of memory).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "editor/editor.h"
#include "editor/files/osfiles.h"
#include "editor/files/recovery_copy.h"
#include "support/scripted_screen.h"

namespace {

using namespace std::chrono;

std::size_t digest(std::string_view bytes) {
  return std::hash<std::string_view>{}(bytes);
}

void tell(int fd, char what, std::size_t h) {
  char line[40];
  const int n = std::snprintf(line, sizeof line, "%c %zx\n", what, h);
  (void)!::write(fd, line, static_cast<std::size_t>(n));
}

// The child: edits until it is killed.
[[noreturn]] void child(const std::string& doc, const std::string& rec, unsigned seed, int fd) {
  editor::OSFiles files(rec);
  // As a killed editor leaves its copies: the parent reads them as a later editor does.
  files.Process = "999999999 1";
  const bool age = seed % 2 == 1;
  testsupport::ScriptedScreen scr(80, 25);
  auto e = editor::Editor::New(&scr, &files, {});
  // No time passes for the progress of the open, which would read the script's end as Esc.
  e->pace.now = [] { return editor::pacing::clock::time_point{}; };
  if (!e->Open(doc)) std::_Exit(3);
  (void)!::write(fd, "R\n", 2);
  std::mt19937 rng(seed);
  // The digest of the text of each undo state that a copy may have started from.
  std::map<std::uint64_t, std::size_t> told;
  std::int64_t lastDone = 0;
  auto check = [&] {
    const std::int64_t saved = e->doc.rec.saved.time_since_epoch().count();
    if (e->doc.rec.state == 0 || saved == lastDone) return;
    lastDone = saved;
    if (auto it = told.find(e->doc.rec.state); it != told.end()) tell(fd, 'D', it->second);
  };
  auto copies = [&](bool due) {
    // A base that has been written takes the journal's place with the text as it is now: that is
    // told first too.
    if (e->copyPending() && !told.contains(e->doc.undo.state)) {
      const std::size_t h = digest(e->saveBytes());
      told[e->doc.undo.state] = h;
      tell(fd, 'S', h);
    }
    e->collectCopy(false);
    check();
    const bool wasCopying = e->doc.copying != nullptr;
    e->saveRecovery(false, due);
    check();
    if (!wasCopying && e->doc.copying) tell(fd, 'B', 0);
    // A journal on the file as if it had grown old: a base follows at once.
    if (age && e->doc.trail && e->doc.trail->head.kind == editor::baseKind::file) {
      auto old = std::make_shared<editor::copyTrail>(*e->doc.trail);
      old->begun -= editor::fileBaseAge;
      e->doc.trail = std::move(old);
    }
  };
  for (;;) {
    const int lines = e->doc.lines();
    const int row = static_cast<int>(rng() % static_cast<unsigned>(lines));
    // Anywhere in a long line; near the start of an ordinary one.
    const std::size_t width = std::max<std::size_t>(30, e->doc.line(row).size());
    e->view.move(e->doc, static_cast<int>(rng() % width), row, false);
    const unsigned big = rng() % 1000;
    const unsigned what = rng() % 100;
    screen::Event ev{};
    if (big < 3) {
      // A paste of many lines: the next copy is a new base, or the journal passes its share.
      std::vector<editor::Line> block(20'000 + rng() % 80'000,
                                      editor::Line(U"pasted line of text"));
      const int at = e->view.cy;
      (void)e->step(ev, [&] {
        e->doc.buf->insertLines(at, block);
        return base::ok;
      });
    } else if (big < 6 && lines > 100'000) {
      const int at = e->view.cy;
      (void)e->step(ev, [&] {
        e->doc.buf->deleteLines(at, std::min(lines, at + 30'000));
        return base::ok;
      });
    } else {
      ev.Key = screen::KeyRune;
      ev.Rune = static_cast<decltype(ev.Rune)>(what % 3 == 0 ? U'\u00e9' : U'a' + what % 26);
      if (what % 17 == 0) ev.Key = screen::KeyEnter;
      (void)e->handle(ev);
    }
    // Copies fall due far more often than once a second, so that many are under way when the
    // kill comes.
    copies(rng() % 4 == 0);
  }
}

struct outcome {
  bool ok = true;
  std::string why;
};

// big: the large document, whose first base the kill comes in the middle of for odd seeds.
outcome runSeed(const std::string& doc, const std::string& work, unsigned seed, bool big) {
  const std::string rec =
      work + "/rec-" + std::filesystem::path(doc).stem().string() + "-" + std::to_string(seed);
  std::filesystem::remove_all(rec);
  int fds[2];
  if (::pipe(fds) != 0) return {false, "pipe failed"};
  const pid_t pid = ::fork();
  if (pid < 0) return {false, "fork failed"};
  if (pid == 0) {
    ::close(fds[0]);
    child(doc, rec, seed, fds[1]);
  }
  ::close(fds[1]);
  std::mt19937 rng(seed * 7919u);
  // The clock starts once the document is open.
  std::string said;
  char buf[4096];
  while (said.find("R\n") == std::string::npos) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<std::size_t>(n));
  }
  const auto size = std::filesystem::file_size(doc);
  if (big && seed % 2 == 1) {
    // The first base of the large document, the long write of the first copy that does not lean
    // on the file: the kill comes at a moment of it (some 10 ms a megabyte).
    const auto until = steady_clock::now() + seconds(30);
    while (said.find("\nB ") == std::string::npos && steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      said.append(buf, static_cast<std::size_t>(n));
    }
    std::this_thread::sleep_for(milliseconds(rng() % (size / 100'000 + 1)));
  } else {
    std::this_thread::sleep_for(milliseconds(300 + rng() % 4000));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  if (WIFEXITED(status)) {
    std::printf("seed %u, %s: the child ended by itself (%d)\n", seed,
                std::filesystem::path(doc).filename().c_str(), WEXITSTATUS(status));
    return {false, "the child ended by itself: " + std::to_string(WEXITSTATUS(status))};
  }

  // The last completed copy and every copy that may have been under way after it.
  std::set<std::size_t> allowed;
  bool done = false;
  int starts = 0, dones = 0, bases = 0;
  for (std::size_t at = 0; at < said.size();) {
    const std::size_t nl = said.find('\n', at);
    if (nl == std::string::npos) break;  // cut short by the kill
    const std::string line = said.substr(at, nl - at);
    at = nl + 1;
    if (line.size() < 3) continue;
    if (line[0] == 'B') {
      ++bases;
      continue;
    }
    const std::size_t h = std::stoull(line.substr(2), nullptr, 16);
    if (line[0] == 'D') {
      allowed = {h};
      done = true;
      ++dones;
    } else {
      allowed.insert(h);
      ++starts;
    }
  }
  editor::OSFiles files(rec);
  auto got = files.LoadRecovery(doc);
  outcome out;
  if (!got) {
    if (done || got.error().kind != base::ErrorKind::NotExist) {
      out = {false, "no copy read back: " + got.error().text};
    }
  } else if (!allowed.contains(digest(*got))) {
    out = {false, "the copy read back is none the child wrote"};
  }
  std::printf("seed %u, %s: %d copies started, %d completed, %d bases, %s\n", seed,
              std::filesystem::path(doc).filename().c_str(), starts, dones, bases,
              out.ok ? "recovered whole" : out.why.c_str());
  std::fflush(stdout);
  if (out.ok) std::filesystem::remove_all(rec);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned seeds = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 100;
  const unsigned first = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  std::string work =
      (std::filesystem::temp_directory_path() / "edit-recovery-soak-XXXXXX").string();
  if (!::mkdtemp(work.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  // 240,000 lines of some 40 bytes, UTF-8 with CR LF: above the size that gets a journal.
  const std::string doc = work + "/doc.txt";
  {
    std::ofstream out(doc, std::ios::binary);
    for (int i = 0; i < 240'000; ++i)
      out << "line " << i << " of the document, with \xc3\xa9 in it\r\n";
  }
  // One line of 12 million characters, the same in code page 437 (not valid UTF-8) with a tab
  // now and then: above the size that gets a journal, though it is one line.
  const std::string line = work + "/line.txt";
  {
    std::string text(12'000'000, 'x');
    for (std::size_t i = 0; i < text.size(); i += 101)
      text[i] = i % 3 ? ' ' : (i % 2 ? '\t' : '\x82');
    std::ofstream(line, std::ios::binary) << text << '\n';
  }
  // A large document of ordinary lines, UTF-8: its first copy is a journal on it, its first base
  // a long write.
  const std::string big = work + "/big.txt";
  {
    const char* gb = std::getenv("EDIT_SOAK_GB");
    const std::size_t bytes = gb && std::string(gb) == "1" ? std::size_t{1} << 30 : 64u << 20;
    std::ofstream out(big, std::ios::binary);
    std::string chunk;
    for (int i = 0; chunk.size() < (1u << 20); ++i)
      chunk += "a large document's line " + std::to_string(i) + ", as ordinary as the others\n";
    for (std::size_t at = 0; at < bytes; at += chunk.size())
      out << chunk;
  }
  int failed = 0;
  for (unsigned s = first; s < first + seeds; ++s) {
    for (const std::string& d : {doc, line, big}) {
      if (!runSeed(d, work, s, d == big).ok) ++failed;
    }
  }
  if (failed == 0) std::filesystem::remove_all(work);
  std::printf("%u seeds on three documents, %d failed%s\n", seeds, failed,
              failed ? (", copies kept in " + work).c_str() : "");
  return failed ? 1 : 0;
}
