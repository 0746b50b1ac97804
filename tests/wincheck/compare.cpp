// wincheck_compare DIR: the Linux half of the console check. Runs every session of sessions.h
// through the editor on the scripted screen (the Linux build's editor, with the capabilities
// of its terminal device), replays the recordings that wincheck.exe made of edit.exe under Wine
// (DIR/NAME.vt and DIR/NAME.steps) through a terminal emulator, and compares the named screens
// cell by cell: character, colours (reported as the palette's roles), attributes, and the
// cursor. Prints every difference that expected.cpp does not list, and exits 1 if there was one;
// -v also prints each screen as the console showed it.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/utf8.h"
#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/files/osfiles.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"
#include "screen/clipboard.h"
#include "support/scripted_screen.h"
#include "wincheck/expected.h"
#include "wincheck/sessions.h"
#include "wincheck/vtscreen.h"
#include "wincheck/wineconsole.h"

namespace wincheck {
namespace {

namespace fs = std::filesystem;

// frame is one screen as the editor drew it, or as the terminal shows it.
struct frame {
  int w = 0, h = 0;
  std::vector<screen::Cell> cells;
  bool cursorShown = false;
  int cx = 0, cy = 0;
  bool block = false;

  const screen::Cell& at(int x, int y) const { return cells[y * w + x]; }
};

// shown is the character a terminal shows for a cell the editor drew: the terminal screen writes
// control characters, surrogates and values beyond Unicode as "?".
std::int32_t shown(std::int32_t r) {
  if (r == 0) return 0;
  if (r < 32 || r == 127 || (r >= 0xD800 && r <= 0xDFFF) || r > 0x10FFFF) return '?';
  return r;
}

// sessionScreen hands out a session's events and takes the frame at the end of each step: the
// editor asks for the next event only once it has drawn and flushed the last one.
class sessionScreen : public testsupport::ScriptedScreen {
 public:
  // The console reports every key as it is (Ctrl+Shift+S, Ctrl+H), so the menus show the same
  // keys there as on a terminal that sends them all.
  explicit sessionScreen(const session& s)
      : ScriptedScreen(startCols, startRows, {16, false, false, true}), s_(s) {}

  std::vector<frame> frames;  // one per step

  base::Result<screen::Event> PollEvent() override {
    while (step_ < s_.steps.size() && next_ == events(step_).size()) {
      frames.push_back(capture());
      ++step_;
      next_ = 0;
    }
    if (step_ == s_.steps.size()) return ScriptedScreen::PollEvent();
    const screen::Event e = events(step_)[next_++];
    if (e.Resize) {
      resizeTo(static_cast<int>(e.X), static_cast<int>(e.Y));
      return ScriptedScreen::PollEvent();
    }
    return e;
  }
  // The events of a step are all there at once, and the editor handles them before it draws; the
  // next step's are not there yet, so that the step's frame is drawn and flushed before they are
  // asked for.
  base::Result<std::optional<screen::Event>> PollEventFor(std::chrono::milliseconds wait) override {
    if (wait.count() == 0 && step_ < s_.steps.size() && next_ == events(step_).size()) {
      return std::nullopt;
    }
    return ScriptedScreen::PollEventFor(wait);
  }

 private:
  const std::vector<screen::Event>& events(std::size_t k) const {
    const step& st = s_.steps[k];
    return st.posix.empty() ? st.events : st.posix;
  }

  frame capture() {
    frame f;
    const Dim d = Size();
    f.w = static_cast<int>(d.w);
    f.h = static_cast<int>(d.h);
    for (int y = 0; y < f.h; ++y) {
      for (int x = 0; x < f.w; ++x) {
        screen::Cell c = cell(x, y);
        c.R = shown(c.R);
        f.cells.push_back(c);
      }
    }
    const auto cur = cursor();
    f.cursorShown = cur.shape != screen::CursorHidden;
    f.cx = static_cast<int>(cur.x);
    f.cy = static_cast<int>(cur.y);
    f.block = cur.shape == screen::CursorBlock;
    return f;
  }

  const session& s_;
  std::size_t step_ = 0, next_ = 0;
};

// memClipboard stands for the Linux build's clipboard, which is always there (the editor offers
// Paste when one is).
class memClipboard : public screen::Clipboard {
 public:
  base::Result<std::string> Get() override { return text_; }
  base::Status Set(const std::string& text) override {
    text_ = text;
    return base::ok;
  }

 private:
  std::string text_;
};

// runLinux runs a session through the editor in a work folder DIR/linux/NAME made like the one
// edit.exe ran in, and gives its frames and the palette it drew with.
std::vector<frame> runLinux(const session& s, const fs::path& dir, editor::palette& pal) {
  const fs::path work = dir / "linux" / s.name;
  fs::create_directories(work);
  for (const auto& f : s.files)
    std::ofstream(work / f.name, std::ios::binary) << f.text;
  const fs::path back = fs::current_path();
  fs::current_path(work);
  sessionScreen scr(s);
  editor::OSFiles files((dir / "linux" / "recovery").string());
  memClipboard clip;
  editor::Options opts;
  opts.CRLF = true;  // as the command line sets it
  opts.Clipboard = &clip;
  auto e = editor::Editor::New(&scr, &files, opts);
  if (!s.open.empty()) {
    if (auto st = e->Open(s.open); !st) std::cerr << s.name << ": " << st.error().text << "\n";
  }
  if (auto st = e->Run(); !st) std::cerr << s.name << ": " << st.error().text << "\n";
  pal = e->ui.theme.pal;
  fs::current_path(back);
  return std::move(scr.frames);
}

constexpr const char* roleNames[] = {
    "text",         "selection", "frame",      "title",        "scroll bar", "thumb",
    "menu",         "menu hot",  "menu sel",   "menu sel hot", "menu off",   "menu sel off",
    "status",       "dialog",    "dialog hot", "field",        "field sel",  "button",
    "button focus", "shadow",    "help",       "link",         "link sel"};
static_assert(std::size(roleNames) == editor::roleCount);

// roleOf names the palette roles drawn in a cell's colours.
std::string roleOf(const screen::Cell& c, const editor::palette& pal) {
  std::string out;
  for (int r = 0; r < editor::roleCount; ++r) {
    if (pal[r].fg == c.Fg && pal[r].bg == c.Bg)
      out += std::string(out.empty() ? "" : "/") + roleNames[r];
  }
  if (out.empty()) out = "colours " + std::to_string(c.Fg) + " on " + std::to_string(c.Bg);
  return out;
}

std::string describe(const screen::Cell& c, const editor::palette& pal) {
  std::string ch;
  if (c.R == 0) {
    ch = "(right half)";
  } else {
    base::utf8::append(ch, static_cast<char32_t>(c.R));
    ch = "'" + ch + "'";
  }
  std::string s = ch + " " + roleOf(c, pal);
  if (c.Attr) s += " attr " + std::to_string(c.Attr);
  return s;
}

std::string rowText(const frame& f, int y) {
  std::string out;
  for (int x = 0; x < f.w; ++x) {
    if (f.at(x, y).R != 0) base::utf8::append(out, static_cast<char32_t>(f.at(x, y).R));
  }
  return out;
}

frame replayed(const vtScreen& vt) {
  frame f;
  f.w = vt.w();
  f.h = vt.h();
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      f.cells.push_back(vt.cell(x, y));
  f.cursorShown = vt.cursorShown();
  f.cx = vt.cursorX();
  f.cy = vt.cursorY();
  f.block = vt.shape() == 1;
  return f;
}

// compare reports the differences between the two frames of one screen; it gives their count.
int compare(const session& s, const std::string& snap, const frame& win, const frame& lin,
            const editor::palette& pal) {
  if (win.w != lin.w || win.h != lin.h) {
    std::cout << s.name << " / " << snap << ": the console is " << win.w << "x" << win.h
              << ", the Linux screen " << lin.w << "x" << lin.h << "\n";
    return 1;
  }
  int count = 0;
  for (int y = 0; y < win.h; ++y) {
    int inRow = 0;
    for (int x = 0; x < win.w; ++x) {
      const screen::Cell &a = win.at(x, y), &b = lin.at(x, y);
      // Colours and attributes of the right half of a wide character are never written.
      if (a == b || (a.R == 0 && b.R == 0)) continue;
      const screen::Cell left = x > 0 ? lin.at(x - 1, y) : screen::Cell{};
      if (expectedDifference(s.name, snap, x, y, win.h, {a, b, left})) continue;
      if (inRow++ == 0) {
        std::cout << s.name << " / " << snap << ", row " << y << ":\n  Windows: |"
                  << rowText(win, y) << "|\n  Linux:   |" << rowText(lin, y) << "|\n";
      }
      if (inRow <= 4) {
        std::cout << "  column " << x << ": Windows " << describe(a, pal) << ", Linux "
                  << describe(b, pal) << "\n";
      }
      ++count;
    }
  }
  if (win.cursorShown != lin.cursorShown ||
      (lin.cursorShown && (win.cx != lin.cx || win.cy != lin.cy || win.block != lin.block))) {
    std::cout << s.name << " / " << snap << ": cursor on Windows "
              << (win.cursorShown ? "" : "hidden ") << win.cx << "," << win.cy
              << (win.block ? " block" : "") << ", on Linux " << (lin.cursorShown ? "" : "hidden ")
              << lin.cx << "," << lin.cy << (lin.block ? " block" : "") << "\n";
    ++count;
  }
  return count;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int run(const fs::path& dir, bool show) {
  int differences = 0, screens = 0;
  for (const auto& s : sessions()) {
    editor::palette pal{};
    const std::vector<frame> linux = runLinux(s, dir, pal);
    const std::string raw = slurp(dir / (s.name + ".vt"));
    std::ifstream stepsFile(dir / (s.name + ".steps"));
    std::vector<std::size_t> offsets;
    for (std::size_t o; stepsFile >> o;)
      offsets.push_back(o);
    if (raw.empty() || offsets.size() != 2 * s.steps.size()) {
      std::cout << s.name << ": no recording from Windows in " << dir << "\n";
      ++differences;
      continue;
    }
    if (linux.size() != s.steps.size()) {
      std::cout << s.name << ": the Linux run ended after " << linux.size() << " steps\n";
      ++differences;
      continue;
    }
    std::vector<widthFrom> widths{{0, startCols}};
    for (std::size_t k = 0; k < s.steps.size(); ++k) {
      for (const auto& e : s.steps[k].events) {
        if (e.Resize) widths.push_back({offsets[2 * k], static_cast<int>(e.X)});
      }
    }
    const std::string vt = undoWineConsole(raw, widths, offsets);
    vtScreen term(startCols, startRows, editor::runeWidth);
    std::size_t fed = 0;
    for (std::size_t k = 0; k < s.steps.size(); ++k) {
      const std::size_t before = offsets[2 * k], after = offsets[2 * k + 1];
      term.feed(std::string_view(vt).substr(fed, before - fed));
      for (const auto& e : s.steps[k].events) {
        if (e.Resize) term.resize(static_cast<int>(e.X), static_cast<int>(e.Y));
      }
      term.feed(std::string_view(vt).substr(before, after - before));
      fed = after;
      if (s.steps[k].snap.empty()) continue;
      ++screens;
      if (show) {
        const frame f = replayed(term);
        std::cout << "== " << s.name << " / " << s.steps[k].snap << "\n";
        for (int y = 0; y < f.h; ++y)
          std::cout << rowText(f, y) << "\n";
      }
      differences += compare(s, s.steps[k].snap, replayed(term), linux[k], pal);
    }
  }
  std::cout << screens << " screens compared, " << differences << " unexpected differences\n";
  return differences == 0 ? 0 : 1;
}

}  // namespace
}  // namespace wincheck

int main(int argc, char** argv) {
  const bool show = argc == 3 && std::string_view(argv[1]) == "-v";
  if (argc != 2 && !show) {
    std::cerr << "usage: wincheck_compare [-v] DIR\n";
    return 2;
  }
  return wincheck::run(std::filesystem::absolute(argv[argc - 1]), show);
}
