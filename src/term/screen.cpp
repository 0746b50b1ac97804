#include "term/screen.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

namespace term {
namespace {

using steady = std::chrono::steady_clock;

constexpr std::size_t eventCapacity = 64;
constexpr int readTimeoutMs = 25;
constexpr auto readTimeout = std::chrono::milliseconds(readTimeoutMs);
// How long after a read that took all there was a look at the device is not worth its call.
constexpr auto justRead = std::chrono::milliseconds(1);
// How often the input thread looks whether the caller has been busy elsewhere a while.
constexpr auto busyCheck = std::chrono::milliseconds(100);
// One read takes up to this much: a paste a terminal does not mark comes in a few large pieces.
constexpr std::size_t readSize = 64 * 1024;

// The most cells a grid holds either way: a window reported larger is drawn in its top-left corner,
// rather than asking for memory without bound.
constexpr std::intptr_t maxSide = 1000;

screen::Screen::Dim capped(std::intptr_t w, std::intptr_t h) {
  return {std::min(w, maxSide), std::min(h, maxSide)};
}

constexpr std::string_view mouseOn = "\33[?1000h\33[?1002h\33[?1006h";
constexpr std::string_view mouseOff = "\33[?1006l\33[?1002l\33[?1000l";

}  // namespace

Screen::Screen(std::unique_ptr<tty> dev, std::shared_ptr<const Terminfo> ti, screen::Caps caps,
               bool shapes, bool mouse, termModes modes, std::string typed)
    : ti_(std::move(ti)),
      tty_(std::move(dev)),
      dec_(newKeyDecoder(*ti_)),
      caps_(caps),
      shapes_(shapes),
      mouse_(mouse),
      modes_(std::move(modes)),
      out_(*ti_, caps),
      callerLeft_(steady::now()),
      byteStream_(dynamic_cast<keyTTY*>(tty_.get()) == nullptr),
      unread_(std::move(typed)),
      lastBytes_(steady::now()),
      readBuf_(readSize) {}

Screen::termModes Screen::modesFor(const termAnswers& a) {
  termModes m;
  // Keys that terminals send alike without them (Ctrl+H and Backspace, Ctrl+Shift+S and Ctrl+S):
  // the kitty protocol's first level where the terminal has it, on a stack of the alternate
  // screen's own, so it is pushed after the switch and popped before the switch back; else
  // xterm's modifyOtherKeys, put back at its level where the terminal told it, else to the
  // terminal's own setting. A terminal that knows neither ignores the request.
  if (a.kittyFlags) {
    m.on += "\33[>1u";
    m.off += "\33[<u";
  } else {
    m.on += "\33[>4;2m";
    m.off += a.otherKeys && *a.otherKeys >= 0 ? "\33[>4;" + std::to_string(*a.otherKeys) + "m"
                                              : "\33[>4m";
  }
  // Alt and Meta as an Esc prefix rather than the eighth bit (xterm's and mlterm's own default),
  // so that Alt+letter reaches the menus. A mode reported reset is set and reset again; one set
  // already, or fixed, or unknown to the terminal is left alone. Without a report the mode is set
  // and reset: the reset is every terminal's default, and a terminal that does not answer the
  // question most likely does not know the mode either.
  const std::pair<int, std::optional<int>> escModes[] = {{1036, a.metaEsc}, {1039, a.altEsc}};
  for (const auto& [mode, state] : escModes) {
    if (state && *state != 2) continue;
    m.on += "\33[?" + std::to_string(mode) + "h";
    m.off += "\33[?" + std::to_string(mode) + "l";
  }
  // Grapheme cluster mode, where the terminal has it and it is off: every character then takes
  // the cells it takes on the terminal in one piece (see layoutFrom). Only a report of the mode
  // as reset turns it on, since the layout is measured without it otherwise.
  if (a.graphemes == 2) {
    m.on += "\33[?2027h";
    m.off += "\33[?2027l";
  }
  if (a.cursorStyle) m.cursor = "\33[" + std::to_string(*a.cursorStyle) + " q";
  return m;
}

base::Result<std::unique_ptr<Screen>> newScreen(std::unique_ptr<tty> dev,
                                                std::shared_ptr<const Terminfo> ti,
                                                screen::Caps caps, bool shapes, bool mouse,
                                                std::optional<probeResult> start) {
  if (ti->string("setaf").empty() || ti->string("setab").empty()) caps.Colors = 0;
  Screen::termModes modes;
  std::string typed;
  if (start) {
    modes = Screen::modesFor(start->answers);
    typed = std::move(start->typed);
  }
  std::unique_ptr<Screen> s(new Screen(std::move(dev), std::move(ti), caps, shapes, mouse,
                                       std::move(modes), std::move(typed)));

  std::intptr_t cols = 0, rows = 0;
  if (auto sz = s->tty_->Size(); sz && sz->w > 0 && sz->h > 0) {
    cols = sz->w;
    rows = sz->h;
  } else {
    cols = s->ti_->number("cols");
    rows = s->ti_->number("lines");
    if (cols <= 0 || rows <= 0) {
      cols = 80;
      rows = 24;
    }
  }
  auto [w, h] = capped(cols, rows);
  s->resize(w, h);

  if (auto w = s->tty_->Write(s->hello()); !w) {
    (void)s->tty_->Restore();
    return std::unexpected(w.error());
  }
  s->tty_->Farewell(s->farewell(true));

  s->started_ = true;
  auto stop = s->stop_.get_token();
  s->input_ = std::thread([p = s.get(), stop] {
    // Nothing may escape a thread: the process would end with the terminal still taken.
    try {
      p->readKeys(stop);
    } catch (const std::exception& e) {
      p->fail(
          base::Error{base::ErrorKind::Other, std::string("can't read the terminal: ") + e.what()});
    }
  });
  s->sizer_ = std::thread([p = s.get(), stop] {
    try {
      p->watchSize(stop);
    } catch (const std::exception&) {
      // The grid keeps its size; input and drawing go on.
    }
  });
  return s;
}

Screen::~Screen() {
  if (started_) (void)Close();
}

void Screen::SetCell(std::intptr_t x, std::intptr_t y, screen::Cell c) {
  std::lock_guard lk(mu_);
  if (y >= 0 && y < rows_ && x >= 0 && x < cols_) front_.set(x, y, c);
}

void Screen::SetCells(std::intptr_t x, std::intptr_t y, std::span<const screen::Cell> cells) {
  std::lock_guard lk(mu_);
  if (y < 0 || y >= rows_) return;
  for (std::size_t k = 0; k < cells.size(); ++k, ++x) {
    if (x >= 0 && x < cols_) front_.set(x, y, cells[k]);
  }
}

void Screen::ShowCursor(std::intptr_t x, std::intptr_t y, screen::Cursor shape) {
  std::lock_guard lk(mu_);
  cx_ = x;
  cy_ = y;
  shape_ = shape;
}

screen::Screen::Dim Screen::Size() {
  std::lock_guard lk(mu_);
  return {cols_, rows_};
}

void Screen::resize(std::intptr_t cols, std::intptr_t rows) {
  cols_ = cols;
  rows_ = rows;
  front_.reset(cols, rows);
  back_.reset(cols, rows);
  full_ = true;
}

base::Status Screen::Flush() {
  std::lock_guard lk(mu_);
  if (closed_) return base::fail("the screen is closed");
  out_.begin();
  if (full_) {
    out_.clearScreen();
    // An attribute set no cell has makes every cell differ, so all of them are written.
    for (auto& c : back_.cells)
      c = {32, 0, 0, 255};
    std::fill(front_.touched.begin(), front_.touched.end(), 1);
    full_ = false;
  }
  drawChanges(front_, back_, out_, caps_.Clusters);
  out_.endCells();
  // A position off the grid would reach the terminal as a malformed or clamped move.
  const bool onGrid = cx_ >= 0 && cx_ < cols_ && cy_ >= 0 && cy_ < rows_;
  out_.cursor(cx_, cy_, onGrid ? shape_ : screen::CursorHidden, shapes_, sentShape_);
  out_.end();
  if (auto w = tty_->Write(out_.bytes()); !w) {
    // What the terminal shows is unknown now; should a later flush get through, it redraws all.
    full_ = true;
    return std::unexpected(w.error());
  }
  return base::ok;
}

base::Status Screen::WriteRaw(std::string_view bytes) {
  std::lock_guard lk(mu_);
  if (closed_) return base::fail("the screen is closed");
  if (auto w = tty_->Write(bytes); !w) return std::unexpected(w.error());
  return base::ok;
}

base::Result<screen::Event> Screen::PollEvent() {
  auto got = next(std::nullopt);
  if (!got) return std::unexpected(got.error());
  return **got;
}

base::Result<std::optional<screen::Event>> Screen::PollEventFor(std::chrono::milliseconds wait) {
  return next(steady::now() + wait);
}

base::Result<std::optional<screen::Event>> Screen::next(
    std::optional<steady::time_point> deadline) {
  auto stop = stop_.get_token();
  std::unique_lock lk(qmu_);
  ++callersWaiting_;
  bool looked = false;  // this wait has read the device at least once
  while (!stop.stop_requested() && !err_ && events_.empty()) {
    const auto now = steady::now();
    const bool canRead = byteStream_ && reader_ == reading::none;
    // A wait of no time still looks once at what the device holds, unless a read that took all
    // there was has only just been made: the events it brought are what is waiting.
    if (deadline && now >= *deadline && (looked || !canRead || now - drained_ < justRead)) {
      --callersWaiting_;
      callerLeft_ = now;
      return std::nullopt;
    }
    if (canRead) {
      // Nobody reads the device: this thread does, and is woken by the key itself.
      reader_ = reading::caller;
      lk.unlock();
      readInput(readWait(deadline, now), true, stop);
      lk.lock();
      reader_ = reading::none;
      // A close waits for the device to be left alone before it gives the terminal back.
      if (stop.stop_requested()) room_.notify_all();
      looked = true;
      continue;
    }
    // The input thread reads (or there are key records to wait for): what it reads comes through
    // the queue, and once it gives the reading back this thread takes it over, at once where its
    // read can be cut short.
    if (byteStream_ && reader_ == reading::input) tty_->Interrupt();
    auto ready = [&] {
      return err_.has_value() || !events_.empty() || (byteStream_ && reader_ == reading::none);
    };
    if (deadline) {
      qcv_.wait_until(lk, stop, *deadline, ready);
    } else {
      qcv_.wait(lk, stop, ready);
    }
  }
  --callersWaiting_;
  callerLeft_ = steady::now();
  if (stop.stop_requested()) return std::unexpected(screen::EndOfInput());
  // A failed read stays failed: the error is kept for every later call.
  if (err_) return std::unexpected(*err_);
  return take(lk);
}

screen::Event Screen::take(std::unique_lock<std::mutex>& lk) {
  const bool wasFull = events_.size() >= eventCapacity;
  screen::Event e = std::move(events_.front());
  events_.pop_front();
  lk.unlock();
  if (wasFull) room_.notify_all();
  if (e.Resize) {
    // The new size reaches the grids here, on the caller's thread between two frames, so a frame
    // is always drawn and written whole at one size.
    std::lock_guard g(mu_);
    if (pending_) resize(pending_->w, pending_->h);
    pending_.reset();
  }
  return e;
}

int Screen::readWait(std::optional<steady::time_point> deadline, steady::time_point now) const {
  using std::chrono::milliseconds;
  // A sequence cut short waits no longer than the pause that decodes it as it stands.
  milliseconds most = readTimeout;
  if (!unread_.empty()) {
    most = std::clamp(readTimeout - std::chrono::floor<milliseconds>(now - lastBytes_),
                      milliseconds(0), readTimeout);
  } else if (!deadline && tty_->Interrupts()) {
    return -1;  // until a key, or until something else ends the wait
  }
  if (deadline) most = std::min(most, std::chrono::ceil<milliseconds>(*deadline - now));
  return static_cast<int>(std::max(most, milliseconds(0)).count());
}

bool Screen::send(const screen::Event& e, std::stop_token stop) {
  std::unique_lock lk(qmu_);
  if (!room_.wait(lk, stop, [&] { return events_.size() < eventCapacity; })) return false;
  events_.push_back(e);
  // A caller reading the device for itself learns of the event (a new size) at once.
  if (reader_ == reading::caller) tty_->Interrupt();
  lk.unlock();
  qcv_.notify_all();
  return true;
}

void Screen::fail(base::Error e) {
  {
    std::lock_guard lk(qmu_);
    if (!err_) err_ = std::move(e);
  }
  qcv_.notify_all();
}

bool Screen::readInput(int ms, bool caller, std::stop_token stop) {
  auto n = tty_->ReadTimeout(readBuf_, ms);
  if (!n) {
    fail(n.error());
    return false;
  }
  const auto now = steady::now();
  if (*n > 0) lastBytes_ = now;
  if (*n < readBuf_.size()) drained_ = now;
  unread_.append(readBuf_.data(), *n);
  if (unread_.empty()) return true;
  // Nothing more for a whole read's time is the pause that lets a lone Esc through; a look that
  // took no time found no pause.
  const bool paused = *n == 0 && now - lastBytes_ >= readTimeout;
  decoded_.clear();
  const std::size_t left = dec_.decodeInto(decoded_, unread_, paused);
  unread_.erase(0, unread_.size() - left);
  if (decoded_.empty()) return true;
  if (caller) {
    // The caller takes them itself: no thread is to be woken, and none waits for room.
    std::lock_guard lk(qmu_);
    for (auto& e : decoded_)
      events_.push_back(std::move(e));
    return true;
  }
  for (const auto& e : decoded_) {
    if (!send(e, stop)) return false;
  }
  return true;
}

void Screen::readKeys(std::stop_token stop) {
  if (auto* keys = dynamic_cast<keyTTY*>(tty_.get())) return readKeyEvents(*keys, stop);
  std::unique_lock lk(qmu_);
  while (!stop.stop_requested()) {
    // A caller that waits reads for itself; one busy elsewhere for a whole read's time has what
    // is typed meanwhile read for it, so that it finds it waiting.
    const auto now = steady::now();
    if (callersWaiting_ > 0 || reader_ != reading::none || now - callerLeft_ < readTimeout) {
      room_.wait_for(lk, stop, busyCheck, [] { return false; });
      continue;
    }
    reader_ = reading::input;
    lk.unlock();
    const bool goOn = readInput(readTimeoutMs, false, stop);
    lk.lock();
    reader_ = reading::none;
    if (callersWaiting_ > 0) qcv_.notify_all();
    if (!goOn) return;
  }
}

void Screen::readKeyEvents(keyTTY& keys, std::stop_token stop) {
  while (!stop.stop_requested()) {
    auto evs = keys.ReadKeys(readTimeoutMs);
    if (!evs) return fail(evs.error());
    for (const auto& e : *evs) {
      if (!send(e, stop)) return;
    }
  }
}

std::string Screen::hello() const {
  // BE: bracketed paste, so a paste arrives as one event and not as typed keys.
  std::string s = ti_->string("smcup") + modes_.on + ti_->string("smkx") + ti_->string("BE") +
                  ti_->string("clear");
  if (mouse_) s += mouseOn;
  return s;
}

std::string Screen::farewell(bool shapeSent) const {
  std::string s = ti_->string("sgr0");
  if (shapeSent) s += modes_.cursor;
  s += ti_->string("cnorm");
  s += modes_.off;
  s += ti_->string("rmkx");
  s += ti_->string("BD");
  if (mouse_) s += mouseOff;
  s += ti_->string("rmcup");
  return s;
}

void Screen::suspend() {
  // The lock is held through the stop: no frame can be written while the shell owns the terminal.
  std::lock_guard lk(mu_);
  if (closed_) return;
  (void)tty_->Write(farewell(sentShape_ != screen::CursorHidden));
  tty_->Suspend();
  retakeLocked();
}

void Screen::retake() {
  std::lock_guard lk(mu_);
  if (!closed_) retakeLocked();
}

void Screen::retakeLocked() {
  (void)tty_->Resume();
  (void)tty_->Write(hello());
  full_ = true;
  sentShape_ = screen::CursorHidden;
}

void Screen::watchSize(std::stop_token stop) {
  while (tty_->Resized().wait(stop)) {
    // Back from a stop, the whole screen is drawn afresh: the shell has written over it.
    bool redraw = false;
    switch (tty_->TakeJob()) {
      case tty::job::stop:
        suspend();
        redraw = true;
        break;
      case tty::job::resumed:
        retake();
        redraw = true;
        break;
      case tty::job::none:
        break;
    }
    auto sz = tty_->Size();
    bool raise = false;
    {
      std::lock_guard lk(mu_);
      Dim want{cols_, rows_};
      if (sz && sz->w > 0 && sz->h > 0) want = capped(sz->w, sz->h);
      if (pending_) {
        pending_ = want;  // the event already on its way brings the latest size
      } else if (redraw || want.w != cols_ || want.h != rows_) {
        pending_ = want;
        raise = true;
      }
    }
    if (raise) {
      screen::Event e;
      e.Resize = true;
      if (!send(e, stop)) return;
    }
  }
}

base::Status Screen::Close() {
  std::call_once(closing_, [this] { closeErr_ = close(); });
  return closeErr_;
}

base::Status Screen::close() {
  screen::Cursor sent;
  {
    std::lock_guard lk(mu_);
    closed_ = true;
    sent = sentShape_;
  }
  // Outside the lock: a thread waiting to hand over an event is released by the stop itself.
  stop_.request_stop();
  tty_->Interrupt();
  if (input_.joinable()) input_.join();
  if (sizer_.joinable()) sizer_.join();
  {
    // A caller reading the device stops within one read's time, as the input thread does.
    std::unique_lock lk(qmu_);
    room_.wait(lk, [&] { return reader_ != reading::caller; });
  }

  auto w = tty_->Write(farewell(sent != screen::CursorHidden));
  auto r = tty_->Restore();
  if (!w) return std::unexpected(w.error());
  return r;
}

}  // namespace term
