// The terminal screen: the screen contract over a terminal device. It keeps the frame being drawn
// and the frame the terminal shows, writes only their difference at each flush (in one write, so
// the terminal never shows half a frame), and runs two threads: one reads input and turns it
// into events, the other follows the window size.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "screen/screen.h"
#include "term/grid.h"
#include "term/keys.h"
#include "term/probe.h"
#include "term/terminfo.h"
#include "term/tty.h"
#include "term/writer.h"

namespace term {

class Screen;

// newScreen takes the device over, switches the terminal to the alternate screen and the cursor
// keys' application mode (and mouse reporting when mouse is set) and starts the screen's threads.
// If that first write fails, the device is restored and the write's error returned, with nothing
// left running. shapes says whether cursor-shape sequences may be sent.
//
// start is what a byte-stream terminal answered when it was opened (see probe): the screen then
// also sets the terminal's modes for telling keys apart and for Alt, gives each back as the
// terminal reported it, restores the cursor style it reported, and decodes the bytes typed during
// the exchange before any it reads. Without it (the Windows console, a device in a test) no such
// mode is touched.
base::Result<std::unique_ptr<Screen>> newScreen(std::unique_ptr<tty> dev,
                                                std::shared_ptr<const Terminfo> ti,
                                                screen::Caps caps, bool shapes, bool mouse,
                                                std::optional<probeResult> start = std::nullopt);

class Screen : public screen::Terminal, public screen::TimedScreen, public screen::CellsScreen {
 public:
  ~Screen() override;  // closes the screen if nobody did
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  screen::Caps Caps() override { return caps_; }
  base::Status Close() override;
  base::Status Flush() override;
  base::Result<screen::Event> PollEvent() override;
  base::Result<std::optional<screen::Event>> PollEventFor(std::chrono::milliseconds wait) override;
  void SetCell(std::intptr_t x, std::intptr_t y, screen::Cell c) override;
  void SetCells(std::intptr_t x, std::intptr_t y, std::span<const screen::Cell> cells) override;
  void ShowCursor(std::intptr_t x, std::intptr_t y, screen::Cursor shape) override;
  Dim Size() override;

  // WriteRaw sends bytes to the terminal as they are, never in the middle of a frame. It is for
  // sequences that draw nothing (the clipboard's); after Close it fails like Flush.
  base::Status WriteRaw(std::string_view bytes);

 private:
  friend base::Result<std::unique_ptr<Screen>> newScreen(std::unique_ptr<tty>,
                                                         std::shared_ptr<const Terminfo>,
                                                         screen::Caps, bool, bool,
                                                         std::optional<probeResult>);
  // The terminal's own modes that the screen sets while it is open (on), the bytes that give them
  // back (off), and the cursor style that a farewell puts back after a shape was sent.
  struct termModes {
    std::string on, off;
    std::string cursor = "\33[0 q";  // the terminal's own shape, whatever that is
  };
  static termModes modesFor(const termAnswers& a);

  Screen(std::unique_ptr<tty> dev, std::shared_ptr<const Terminfo> ti, screen::Caps caps,
         bool shapes, bool mouse, termModes modes, std::string typed);

  void readKeys(std::stop_token stop);
  void readKeyEvents(keyTTY& keys, std::stop_token stop);
  void watchSize(std::stop_token stop);
  bool send(const screen::Event& e, std::stop_token stop);
  // next is PollEvent, and PollEventFor until deadline.
  base::Result<std::optional<screen::Event>> next(
      std::optional<std::chrono::steady_clock::time_point> deadline);
  // readInput reads what a byte-stream device brings within ms and queues the events it makes:
  // the caller's own straight into the queue, the input thread's through send. Only the thread
  // that holds the reading (reader_) calls it. False when the thread is to stop reading (a failed
  // read, or the stop).
  bool readInput(int ms, bool caller, std::stop_token stop);
  // readWait: how long the caller's read may wait, in the device's terms (negative: no limit).
  int readWait(std::optional<std::chrono::steady_clock::time_point> deadline,
               std::chrono::steady_clock::time_point now) const;
  // take hands out the first queued event (the queue's lock held in lk, and released).
  screen::Event take(std::unique_lock<std::mutex>& lk);
  void fail(base::Error e);
  void resize(std::intptr_t cols, std::intptr_t rows);  // mu_ held
  // hello takes the terminal over; farewell gives it back, with the cursor's own shape when one
  // was sent.
  std::string hello() const;
  std::string farewell(bool shapeSent) const;
  // suspend gives the terminal back and stops the process (job control); retake takes the
  // terminal again once it goes on and has the next flush redraw it all. Size thread only.
  void suspend();
  void retake();
  void retakeLocked();  // mu_ held
  base::Status close();

  // Fixed at creation.
  std::shared_ptr<const Terminfo> ti_;
  std::unique_ptr<tty> tty_;
  keyDecoder dec_;
  screen::Caps caps_;
  bool shapes_;
  bool mouse_;
  termModes modes_;

  // mu_ guards everything from cols_ to pending_, and is held through a flush's write so that a
  // resize never lands inside a frame. The input thread never takes it.
  std::mutex mu_;
  std::intptr_t cols_ = 0, rows_ = 0;
  grid front_;  // SetCell draws here
  grid back_;   // what the terminal shows since the last flush
  std::intptr_t cx_ = 0, cy_ = 0;
  screen::Cursor shape_ = screen::CursorHidden;
  screen::Cursor sentShape_ = screen::CursorHidden;
  bool full_ = true;
  bool closed_ = false;
  // The size the size thread saw last, waiting for the caller to take its Resize event: only then
  // are the grids replaced, so a frame never changes size while it is drawn.
  std::optional<Dim> pending_;
  escWriter out_;

  std::once_flag closing_;
  base::Status closeErr_;
  bool started_ = false;  // the threads run, so a close has work to do

  // The threads reach the caller only through these: events (at most 64 waiting from the
  // threads), the one fatal error of reading, and the stop signal set by closing. qcv_ wakes the
  // caller, room_ the input thread (a place in the queue, or the reading given back).
  std::mutex qmu_;
  std::condition_variable_any qcv_, room_;
  std::deque<screen::Event> events_;
  std::optional<base::Error> err_;
  std::stop_source stop_;
  std::thread input_, sizer_;

  // A byte-stream device is read by the caller itself while it waits for an event, so that a key
  // wakes that thread alone and is handled at once, with no other thread to wake it; the input
  // thread reads only for a caller that has been busy elsewhere for a whole read's time. Which
  // of them reads is reader_ (under qmu_); the rest of the reading state belongs to that thread.
  enum class reading : std::uint8_t { none, caller, input };
  reading reader_ = reading::none;
  int callersWaiting_ = 0;                            // under qmu_
  std::chrono::steady_clock::time_point callerLeft_;  // when a wait last ended; under qmu_
  bool byteStream_ = false;                           // fixed: the device offers no key records
  // Read, not yet decoded: a sequence cut by the end of a read, and at first what was typed
  // during the start-up exchange.
  std::string unread_;
  std::chrono::steady_clock::time_point lastBytes_;  // when the device last brought bytes
  std::chrono::steady_clock::time_point drained_;    // when a read last took all there was
  std::vector<char> readBuf_;
  std::vector<screen::Event> decoded_;
};

}  // namespace term
