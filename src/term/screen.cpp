#include "term/screen.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

namespace term {
namespace {

constexpr std::size_t eventCapacity = 64;
constexpr int readTimeoutMs = 25;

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
      typed_(std::move(typed)),
      out_(*ti_, caps) {}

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
  if (y >= 0 && y < rows_ && x >= 0 && x < cols_) front_.at(x, y) = c;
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
  auto stop = stop_.get_token();
  std::unique_lock lk(qmu_);
  qcv_.wait(lk, stop, [&] { return err_.has_value() || !events_.empty(); });
  if (stop.stop_requested()) return std::unexpected(screen::EndOfInput());
  // A failed read stays failed: the error is kept for every later call.
  if (err_) return std::unexpected(*err_);
  return take(lk);
}

screen::Event Screen::take(std::unique_lock<std::mutex>& lk) {
  screen::Event e = events_.front();
  events_.pop_front();
  lk.unlock();
  qcv_.notify_all();
  if (e.Resize) {
    // The new size reaches the grids here, on the caller's thread between two frames, so a frame
    // is always drawn and written whole at one size.
    std::lock_guard g(mu_);
    if (pending_) resize(pending_->w, pending_->h);
    pending_.reset();
  }
  return e;
}

base::Result<std::optional<screen::Event>> Screen::PollEventFor(std::chrono::milliseconds wait) {
  auto stop = stop_.get_token();
  std::unique_lock lk(qmu_);
  const bool ready =
      qcv_.wait_for(lk, stop, wait, [&] { return err_.has_value() || !events_.empty(); });
  if (stop.stop_requested()) return std::unexpected(screen::EndOfInput());
  if (!ready) return std::nullopt;
  if (err_) return std::unexpected(*err_);
  return take(lk);
}

bool Screen::send(const screen::Event& e, std::stop_token stop) {
  std::unique_lock lk(qmu_);
  if (!qcv_.wait(lk, stop, [&] { return events_.size() < eventCapacity; })) return false;
  events_.push_back(e);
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

void Screen::readKeys(std::stop_token stop) {
  if (auto* keys = dynamic_cast<keyTTY*>(tty_.get())) return readKeyEvents(*keys, stop);
  // A read takes what a terminal device hands over at once, so that a long paste comes in few
  // reads: the decoder looks through what it holds of a paste again after each.
  std::array<char, 4096> buf;
  // What came during the start-up exchange and was no answer: typed before the screen was up.
  std::string pending = std::move(typed_);
  std::vector<screen::Event> evs;
  while (!stop.stop_requested()) {
    auto n = tty_->ReadTimeout(buf, readTimeoutMs);
    if (!n) return fail(n.error());
    pending.append(buf.data(), *n);
    if (pending.empty()) continue;
    evs.clear();
    // A read that brought nothing is the pause that lets a lone Esc through.
    std::size_t left = dec_.decodeInto(evs, pending, *n == 0);
    pending.erase(0, pending.size() - left);
    for (const auto& e : evs) {
      if (!send(e, stop)) return;
    }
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
  if (input_.joinable()) input_.join();
  if (sizer_.joinable()) sizer_.join();

  auto w = tty_->Write(farewell(sent != screen::CursorHidden));
  auto r = tty_->Restore();
  if (!w) return std::unexpected(w.error());
  return r;
}

}  // namespace term
