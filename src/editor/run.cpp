// The editor's life: New, the event loop, and the routing of one event.
#include <algorithm>

#include "editor/core/text.h"
#include "editor/editor.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menu.h"

namespace editor {

const char* String(KeyMode k) {
  return k == KeysWordStar ? "wordstar" : "modern";
}

std::unique_ptr<Editor> Editor::New(screen::Screen* scr, Files* files, Options opts) {
  auto e = std::make_unique<Editor>();
  e->scr = scr;
  e->cellsScreen = dynamic_cast<screen::CellsScreen*>(scr);
  e->files = files;
  e->opts = opts;
  e->settings = defaultSettings();
  e->loadSettings();
  if (e->opts.KeysSet) e->settings.keys = e->opts.Keys;
  e->view.tabStop = e->settings.tabStops;
  e->view.wrap = e->settings.wrapLines;
  // Text is measured as the terminal lays it out; without a screen, as xterm does.
  setClusterLayout(scr ? scr->Caps().Clusters : base::unicode::clusterLayout{});
  int colors = scr ? static_cast<int>(scr->Caps().Colors) : 0;
  if (e->opts.Mono) colors = 0;
  if (e->opts.NoHi) colors = std::min(colors, 8);
  e->ui.theme.colors = colors;
  e->ui.theme.pal = editPalette(e->settings.text, e->settings.back);
  return e;
}

void Editor::SetText(std::string text) {
  doc.load(std::move(text));
  view.reset();
  prefix = 0;
}

std::string Editor::Text() const {
  return doc.text();
}

void Editor::SetReadOnly() {
  opts.ReadOnly = true;
  ui.message = "File is read-only";
}

base::Result<screen::Event> Editor::poll() {
  if (!held.empty()) {
    const screen::Event ev = held.front();
    held.pop_front();
    return ev;
  }
  auto ev = scr->PollEvent();
  if (!ev && screen::IsEndOfInput(ev.error())) ended.store(true, std::memory_order_release);
  if (ev) screenTook(*ev);
  return ev;
}

std::optional<screen::Event> Editor::waiting() {
  if (!held.empty()) {
    const screen::Event ev = held.front();
    held.pop_front();
    return ev;
  }
  if (!timed) return std::nullopt;
  auto got = timed->PollEventFor(std::chrono::milliseconds(0));
  // An end or an error stays: the wait that follows the next frame meets it again.
  if (!got || !*got) return std::nullopt;
  screenTook(**got);
  return **got;
}

base::Status Editor::Run() {
  if (!scr) return base::fail("there is no screen");
  timed = dynamic_cast<screen::TimedScreen*>(scr);
  // A new run reads the screen afresh: an end met by an earlier run says nothing of this one, and
  // nor does what the screen held then.
  ended.store(false, std::memory_order_release);
  forgetScreen();
  publish();
  offerRecovery();
  bool frame = true;     // the screen is to show what changed before the next wait
  bool handled = false;  // events were handled since the last frame
  while (!quit) {
    // The end of input met in a dialog, a menu or the help viewer is the same orderly end: the
    // screen is closed by then, and the failing flush below is no error of its own.
    if (ended.load(std::memory_order_acquire)) {
      saveRecovery(true);
      return base::ok;
    }
    if (frame) {
      frame = false;
      draw();
      if (auto st = scr->Flush(); !st) {
        saveRecovery(true);
        if (ended.load(std::memory_order_acquire)) return base::ok;
        return st;
      }
    }
    // Once the frame is out: a key's echo never waits for a copy to reach the disk. Only a copy
    // that fails shows, in a frame of its own; one that falls due while no key comes changes
    // nothing on the screen, and nothing is written to the terminal for it.
    auto copyDue = [&](bool due) {
      const std::string said = ui.message;
      saveRecovery(false, due);
      publishChanges();
      frame = ui.message != said;
    };
    if (handled) {
      handled = false;
      copyDue(false);
      if (frame) continue;
    }
    auto got = waitEvent();
    if (!got) {
      saveRecovery(true);
      if (screen::IsEndOfInput(got.error())) return base::ok;
      return std::unexpected(got.error());
    }
    if (!*got) {
      // No key came before a copy fell due: a crash from now on must not lose the last changes.
      copyDue(true);
      continue;
    }
    // Every event already waiting is handled before the next frame: keys typed ahead, held down
    // or pasted by a terminal that does not mark a paste cost one frame, not one each. Each is
    // still a step of its own, and the view follows the cursor after each as it would between
    // frames.
    frame = true;
    for (screen::Event ev = std::move(**got);;) {
      // A size change only redraws: the message stays and no handler runs.
      if (ev.Resize) {
        fitView();
      } else {
        ui.message.clear();
        if (auto st = handle(ev); !st) {
          saveRecovery(true);
          if (screen::IsEndOfInput(st.error())) return base::ok;
          return st;
        }
        // Edits move the cursor without scrolling; whatever an event did, the next frame shows
        // it.
        view.show(doc);
        publishChanges();
        handled = true;
      }
      if (quit || ended.load(std::memory_order_acquire)) break;
      auto next = waiting();
      if (!next) break;
      ev = std::move(*next);
    }
  }
  // Copies of other sessions left pending stay; this editor's own, and one whose text it took
  // back, go.
  removeOwnRecovery();
  if (RecoveryStore* store = recoveryStore(); store && !doc.rec.adopted.empty()) {
    (void)store->RemoveCopy(doc.rec.adopted);
  }
  return base::ok;
}

base::Result<std::optional<screen::Event>> Editor::waitEvent() {
  if (auto wait = copyWait(); timed && wait && held.empty()) {
    auto got = timed->PollEventFor(*wait);
    if (!got && screen::IsEndOfInput(got.error())) ended.store(true, std::memory_order_release);
    if (got && *got) screenTook(**got);
    return got;
  }
  auto ev = poll();
  if (!ev) return std::unexpected(ev.error());
  return *ev;
}

base::Status Editor::handle(const screen::Event& ev) {
  return step(ev, [&] { return dispatch(ev); });
}

base::Status Editor::step(const screen::Event& ev, const std::function<base::Status()>& op) {
  const Buffer* before = doc.buf.get();
  const std::uint64_t rev = doc.buf->rev;
  const snapshot snap = doc.take(view);
  doc.startEdits();
  // Only the read-only guard puts the clipboard back; copying it for every event would cost a
  // whole copy of a large clip per keystroke.
  std::optional<std::u32string> oldClip;
  if (opts.ReadOnly) oldClip = clip;
  const bool oldClipLine = clipLine;

  base::Status result = op();

  const bool changed = doc.buf.get() == before && doc.buf->rev != rev && !undone;
  if (changed && opts.ReadOnly) {
    doc.restore(snap, view);
    prefix = 0;
    if (oldClip) clip = std::move(*oldClip);
    clipLine = oldClipLine;
    clipOut = false;
    ui.message = "File is read-only";
    return result;
  }
  if (changed) recordUndo(snap, ev);
  // Undo and Redo change the lines as much as an edit does.
  if (doc.buf.get() == before && doc.buf->rev != rev) view.followMarks(doc, snap.lines);
  undone = false;
  flushClip();
  return result;
}

base::Status Editor::dispatch(const screen::Event& ev) {
  if (ev.Key == screen::KeyMouse) return mouse(ev);
  if (ev.Key == screen::KeyPaste) {
    prefix = 0;
    pasted(ev.Text);
    return base::ok;
  }
  if (prefix == 0) {
    if (auto act = menuKey(ev)) return (*act)();
    // An Option character goes on to be typed: only menus and dialogs read it as Alt+letter.
  }
  if (ev.Key == screen::KeyF1) {
    helpFor("Getting Started");
    return base::ok;
  }
  editKey(ev);
  return base::ok;
}

std::optional<action> Editor::menuKey(const screen::Event& ev) {
  if (ev.Key == screen::KeyAltTap) return [this] { return menuLoop(0, false); };
  if (ev.Key == screen::KeyRune && (ev.Mod & screen::ModAlt)) {
    char32_t r = static_cast<char32_t>(ev.Rune);
    if (r >= 'A' && r <= 'Z') r += 'a' - 'A';
    if (const int i = menuWithHot(menus(), r); i >= 0) {
      return [this, i] { return menuLoop(i, true); };
    }
  }
  if ((ev.Key == screen::KeyEsc || ev.Key == screen::KeyF10) && ev.Mod == 0) {
    return [this] { return menuLoop(0, false); };
  }
  return std::nullopt;
}

void Editor::layout() {
  const auto size = scr ? scr->Size() : screen::Screen::Dim{80, 25};
  // A grid of another size is a new one, blank whatever the screen held before.
  if (scr && !onScreen.sized(size.w, size.h)) forgetScreen();
  ui.cols = std::max(static_cast<int>(size.w), 20);
  ui.rows = std::max(static_cast<int>(size.h), 6);
  view.resize(ui.cols - 2, ui.rows - 4);
}

void Editor::fitView() {
  layout();
  view.fit(doc);
}

}  // namespace editor
