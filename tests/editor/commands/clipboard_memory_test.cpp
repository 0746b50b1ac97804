// Memory that runs out in the middle of a copy or a paste. The standard library reports it by
// throwing std::bad_alloc from whichever allocation finds no room, so this program replaces the
// global operator new with one that can be told to fail the Nth large allocation, and the tests
// walk every such point of each command: the editor must go on, say why, and keep the document
// and its clipboard whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "base/utf8.h"
#include "editor/editor.h"
#include "support/fake_clipboard.h"
#include "support/marked.h"
#include "support/scripted_screen.h"

namespace {

std::atomic<std::size_t> largeFrom{~std::size_t{0}};  // what counts as a large allocation
std::atomic<int> largeLeft{-1};  // large ones that still succeed before one fails; -1: no failure
std::atomic<bool> failed{false};

}  // namespace

void* operator new(std::size_t n) {
  if (n >= largeFrom.load()) {
    if (const int left = largeLeft.load(); left == 0) {
      largeLeft.store(-1);
      failed.store(true);
      throw std::bad_alloc();
    } else if (left > 0) {
      largeLeft.store(left - 1);
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

// The other forms are replaced too, so that every block comes from malloc and goes back to free,
// whichever form a library (or a sanitizer's own replacements) would have paired it with. They are
// not inlined: seen inside its callers, free of a pointer from operator new draws a warning.
void* operator new[](std::size_t n) {
  return ::operator new(n);
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return ::operator new(n, tag);
}

[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}

[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace editor {
namespace {

using testsupport::act;
using testsupport::FakeClipboard;
using testsupport::marked;
using testsupport::setMarked;

// failLarge makes the large allocation after `after` more of them fail, once.
void failLarge(int after) {
  failed.store(false);
  largeFrom.store(std::size_t{1} << 16);
  largeLeft.store(after);
}

// stopFailing ends the injection; true when an allocation was made to fail.
bool stopFailing() {
  largeLeft.store(-1);
  largeFrom.store(~std::size_t{0});
  return failed.load();
}

const std::string line(70000, 'x');

struct command {
  const char* what;
  void (Editor::*op)();
  std::string before;  // marked, with `line` in place of each L
  std::u32string clip;
  std::string after;     // marked, when the command is done
  std::string noMemory;  // the status line when it could not be done at all
};

std::string expand(std::string_view marked) {
  std::string out;
  for (char c : marked)
    out += c == 'L' ? line : std::string(1, c);
  return out;
}

// For every large allocation of the command, from the first on until the command runs with none
// failing: either the command was not done, and everything is as before; or the text reached the
// editor's clipboard but not the computer's; or it was done as asked.
TEST(ClipboardMemory, EveryAllocationThatFailsLeavesTheEditorWhole) {
  const std::u32string big(70000, U'y');
  const std::string bigText(70000, 'y');
  const command commands[] = {
      {"copy", &Editor::Copy, "^L\nL\n|end", U"old", "^L\nL\n|end",
       "Not enough memory to copy the selection"},
      {"cut", &Editor::Cut, "a\n^L\nL\n|end", U"old", "a\n|end",
       "Not enough memory to cut the selection"},
      {"paste within a line", &Editor::Paste, "a^bc|d\nend", big, "a" + bigText + "|d\nend",
       "Not enough memory to paste the text"},
      {"paste whole lines", &Editor::Paste, "a\n|end", big + U"\n" + big + U"\n",
       "a\n" + bigText + "\n" + bigText + "\n|end", "Not enough memory to paste the text"},
  };
  for (const command& c : commands) {
    SCOPED_TRACE(c.what);
    const std::string before = expand(c.before);
    const std::string after = expand(c.after);
    bool done = false;
    int points = 0;
    for (int k = 0; k < 1000 && !done; ++k) {
      FakeClipboard board;
      board.text = "computer's";
      Options o;
      o.Clipboard = &board;
      auto e = Editor::New(nullptr, nullptr, o);
      setMarked(*e, before);
      e->doc.markClean();
      e->clip = c.clip;
      e->clipLine = c.clip.ends_with(U'\n');
      // A paste takes the computer's clipboard only when it holds something else.
      board.text = base::utf8::encode(e->clip);
      const std::size_t steps = e->doc.undo.undo.size();

      failLarge(k);
      act(*e, testsupport::key(screen::KeyF2), [&] { (e.get()->*c.op)(); });
      done = !stopFailing();
      points += done ? 0 : 1;

      const std::string now = marked(*e);
      if (e->ui.message == c.noMemory) {
        EXPECT_TRUE(now == before) << "after point " << k;
        EXPECT_FALSE(e->doc.dirty) << k;
        EXPECT_EQ(e->doc.undo.undo.size(), steps) << "no step to undo, after point " << k;
        EXPECT_TRUE(e->clip == c.clip) << k;
        EXPECT_FALSE(e->clipOut) << k;
        continue;
      }
      EXPECT_TRUE(now == after) << "after point " << k << ": " << e->ui.message;
      if (c.op == &Editor::Paste) {
        EXPECT_TRUE(done) << "a paste that went in was told of no failure, after point " << k;
        continue;
      }
      const std::string copied =
          before.substr(before.find('^') + 1, before.find('|') - before.find('^') - 1);
      EXPECT_TRUE(base::utf8::encode(e->clip) == copied) << k;
      if (!done) {
        EXPECT_EQ(e->ui.message,
                  "Copied inside the editor only: not enough memory for the computer's clipboard")
            << k;
        EXPECT_EQ(board.text, base::utf8::encode(c.clip)) << k;
      } else {
        EXPECT_TRUE(board.text == copied) << k;
      }
    }
    EXPECT_TRUE(done) << "the command never ran without a failure";
    EXPECT_GT(points, 1) << "too few large allocations to be a test";
  }
}

}  // namespace
}  // namespace editor
