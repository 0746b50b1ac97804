// The Windows clipboard itself: what Set puts there and Get reads back.
#include "term/clipboard_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace term {
namespace {

// putPicture leaves the clipboard holding a bitmap and no text.
bool putPicture() {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  // Room for the header and one pixel of 32 bits. The clipboard requires a movable block.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + 4);
  auto* h = static_cast<BITMAPINFOHEADER*>(::GlobalLock(block));
  std::memset(h, 0, sizeof *h + 4);
  h->biSize = sizeof *h;
  h->biWidth = h->biHeight = h->biPlanes = 1;
  h->biBitCount = 32;
  ::GlobalUnlock(block);
  // Once this succeeds the block belongs to the system and must not be freed here.
  const bool ok = ::SetClipboardData(CF_DIB, block) != nullptr;
  ::CloseClipboard();
  return ok;
}

TEST(WinClipboard, TextGoesThereAndBack) {
  auto clip = newWinClipboard();
  // The euro sign takes three bytes in UTF-8; the emoji takes four, and two units in the
  // clipboard's UTF-16.
  ASSERT_TRUE(clip->Set("a\nb \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_EQ(clip->Get().value_or("?"), "a\r\nb \xE2\x82\xAC \xF0\x9F\x98\x80")
      << "the CR LF stays as it is on the clipboard";
  ASSERT_TRUE(clip->Set(""));
  EXPECT_EQ(clip->Get().value_or("?"), "");
}

TEST(WinClipboard, APictureIsNoText) {
  ASSERT_TRUE(putPicture());
  auto got = newWinClipboard()->Get();
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(*got, "");
}

TEST(WinClipboard, GivesUpWhileAnotherProgramHoldsIt) {
  // Another thread's window holds the clipboard open until told to let go.
  std::atomic<int> state{0};  // 1: holding, -1: could not, 2: let go
  std::thread holder([&] {
    HWND w = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    if (!w || !::OpenClipboard(w)) {
      state = -1;
      return;
    }
    state = 1;
    // The thread that opened the clipboard has to close it, and a window can be destroyed only by
    // the thread that made it, so both are done here.
    while (state != 2)
      ::Sleep(5);
    ::CloseClipboard();
    ::DestroyWindow(w);
  });
  while (state == 0)
    ::Sleep(5);
  auto clip = newWinClipboard();
  const DWORD start = ::GetTickCount();
  auto got = clip->Get();
  const DWORD waited = ::GetTickCount() - start;
  auto set = clip->Set("x");
  // Read before state is overwritten with 2 on the next line.
  const bool held = state == 1;
  state = 2;
  // Comes before the assertions: a failed ASSERT returns at once, and destroying a thread not yet
  // joined ends the program.
  holder.join();
  ASSERT_TRUE(held) << "the other thread could not open the clipboard";
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text, "another program has the clipboard open");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().text, "another program has the clipboard open");
  // Ten tries have nine waits of 20 ms between them, 180 ms in all. The lower bound leaves room
  // for the coarse steps of GetTickCount.
  EXPECT_GE(waited, 150u) << "ten tries, 20 ms apart";
}

}  // namespace
}  // namespace term
