// The device under a terminal screen: just what the screen needs from a terminal, so that the
// screen runs over a POSIX terminal, the Windows console, or a fake one in tests.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "screen/screen.h"

namespace term {

// resizeSignal is raised (at least once) after the device's size may have changed. Several
// raises before a wait count as one.
class resizeSignal {
 public:
  virtual ~resizeSignal() = default;
  // wait blocks until the signal was raised since the last wait (true) or stop is requested
  // (false). Called by one thread only: the screen's size thread.
  virtual bool wait(std::stop_token stop) = 0;
};

// flagSignal is a resizeSignal in memory, raised by calling raise from any thread.
class flagSignal : public resizeSignal {
 public:
  void raise() {
    {
      std::lock_guard lk(mu_);
      raised_ = true;
    }
    cv_.notify_all();
  }
  bool wait(std::stop_token stop) override {
    std::unique_lock lk(mu_);
    if (!cv_.wait(lk, stop, [&] { return raised_; })) return false;
    raised_ = false;
    return !stop.stop_requested();
  }

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  bool raised_ = false;
};

// tty is a terminal device. ReadTimeout runs on the screen's input thread, Resized().wait on its
// size thread, and Size, Write and Restore on whichever thread the screen's caller uses; a device
// must allow those to overlap.
class tty {
 public:
  virtual ~tty() = default;
  // ReadTimeout waits at most ms milliseconds for input (without limit for a negative ms, where
  // Interrupts says it may); nothing arriving is 0 bytes, no error.
  virtual base::Result<std::size_t> ReadTimeout(std::span<char> buf, int ms) = 0;
  virtual resizeSignal& Resized() = 0;
  // Restore puts the device back in the modes it had before it was opened.
  virtual base::Status Restore() = 0;
  // Size is the window size in cells.
  virtual base::Result<screen::Screen::Dim> Size() = 0;
  // Write writes all the bytes, or fails.
  virtual base::Result<std::size_t> Write(std::string_view bytes) = 0;

  // Job control, for a device that has it (a POSIX terminal); others keep these defaults. A stop
  // request or a continue raises Resized, and TakeJob then tells which came since its last call.
  // Suspend gives the device its own modes back and stops the process, returning once it goes on;
  // Resume takes the device again in the screen's modes. All three run on the size thread.
  enum class job : std::uint8_t { none, stop, resumed };
  virtual job TakeJob() { return job::none; }
  virtual void Suspend() {}
  virtual base::Status Resume() { return base::ok; }
  // Farewell hands the device the bytes that give the terminal back, to write by itself should
  // the process die of a fatal signal while the screen is open.
  virtual void Farewell(std::string_view bytes) { (void)bytes; }

  // Interrupt ends a ReadTimeout under way on another thread at once, with no bytes (or the next
  // one to start, when none is under way). A device that can do it says so with Interrupts; a
  // read may then be given no time limit (a negative ms), since something that must end the wait
  // (a closing screen, an event from another thread) can end it. Others keep these defaults.
  virtual bool Interrupts() const { return false; }
  virtual void Interrupt() {}
};

// keyTTY is offered by a device that delivers key records rather than bytes; the screen tests
// for it at run time and then reads events instead of decoding bytes.
class keyTTY {
 public:
  virtual ~keyTTY() = default;
  // ReadKeys waits at most ms milliseconds and returns the events that arrived, possibly none.
  virtual base::Result<std::vector<screen::Event>> ReadKeys(int ms) = 0;
};

}  // namespace term
