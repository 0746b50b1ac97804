// A terminal device in memory: the test hands it input chunks and sizes, and reads back every
// write, so a screen's behaviour is checked byte for byte without a terminal.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "term/tty.h"

namespace termtest {

class FakeTTY : public term::tty {
 public:
  // Input: each chunk is what one read returns. With none waiting a read returns 0 bytes after
  // its time-out, as a quiet terminal does.
  void input(std::string chunk) {
    {
      std::lock_guard lk(mu_);
      chunks_.push_back(std::move(chunk));
    }
    cv_.notify_all();
  }
  void failReads(base::Error e) {
    {
      std::lock_guard lk(mu_);
      readErr_ = std::move(e);
    }
    cv_.notify_all();
  }
  void failWrites(std::optional<base::Error> e) {
    std::lock_guard lk(mu_);
    writeErr_ = std::move(e);
  }
  void setSize(std::optional<screen::Screen::Dim> d) {
    std::lock_guard lk(mu_);
    size_ = d;
  }
  void resizeTo(std::intptr_t w, std::intptr_t h) {
    setSize(screen::Screen::Dim{w, h});
    resized_.raise();
  }
  // settle waits until the screen's size thread has taken in every resize so far and waits for
  // the next: whatever event a resize gives is then queued, and a later one cannot join it.
  void settle() { resized_.settle(); }

  std::vector<std::string> writes() {
    std::lock_guard lk(mu_);
    return writes_;
  }
  std::string lastWrite() {
    std::lock_guard lk(mu_);
    return writes_.empty() ? "" : writes_.back();
  }
  int restores() {
    std::lock_guard lk(mu_);
    return restores_;
  }

  // Which threads read: waitForReader waits until the thread `who` is inside a read; readers
  // gives the thread of every read that brought bytes, and drained waits until the input given
  // so far has all been read.
  void waitForReader(std::thread::id who) {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return std::find(inRead_.begin(), inRead_.end(), who) != inRead_.end(); });
  }
  std::vector<std::thread::id> readers() {
    std::lock_guard lk(mu_);
    return readers_;
  }
  void drained() {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return chunks_.empty(); });
  }

  base::Result<std::size_t> ReadTimeout(std::span<char> buf, int ms) override {
    std::unique_lock lk(mu_);
    inRead_.push_back(std::this_thread::get_id());
    cv_.notify_all();
    cv_.wait_for(lk, std::chrono::milliseconds(std::max(ms, 0)),
                 [&] { return readErr_.has_value() || !chunks_.empty(); });
    inRead_.erase(std::find(inRead_.begin(), inRead_.end(), std::this_thread::get_id()));
    if (readErr_) return std::unexpected(*readErr_);
    if (chunks_.empty()) return 0;
    std::string& c = chunks_.front();
    std::size_t n = std::min(c.size(), buf.size());
    std::copy_n(c.data(), n, buf.data());
    c.erase(0, n);
    if (c.empty()) chunks_.pop_front();
    readers_.push_back(std::this_thread::get_id());
    cv_.notify_all();
    return n;
  }
  term::resizeSignal& Resized() override { return resized_; }
  base::Status Restore() override {
    std::lock_guard lk(mu_);
    ++restores_;
    return base::ok;
  }
  base::Result<screen::Screen::Dim> Size() override {
    std::lock_guard lk(mu_);
    if (!size_) return base::fail("no size");
    return *size_;
  }
  base::Result<std::size_t> Write(std::string_view b) override {
    std::lock_guard lk(mu_);
    if (writeErr_) return std::unexpected(*writeErr_);
    writes_.emplace_back(b);
    return b.size();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::string> chunks_;
  std::optional<base::Error> readErr_, writeErr_;
  std::optional<screen::Screen::Dim> size_ = screen::Screen::Dim{80, 24};
  std::vector<std::string> writes_;
  int restores_ = 0;
  std::vector<std::thread::id> inRead_, readers_;

  // A flagSignal that also tells when its waiter is back waiting with nothing raised.
  class settlingSignal : public term::resizeSignal {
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
      waiting_ = true;
      cv_.notify_all();
      const bool got = cv_.wait(lk, stop, [&] { return raised_; });
      waiting_ = false;
      if (!got) return false;
      raised_ = false;
      return !stop.stop_requested();
    }
    void settle() {
      std::unique_lock lk(mu_);
      cv_.wait(lk, [&] { return waiting_ && !raised_; });
    }

   private:
    std::mutex mu_;
    std::condition_variable_any cv_;
    bool raised_ = false;
    bool waiting_ = false;
  };
  settlingSignal resized_;
};

}  // namespace termtest
