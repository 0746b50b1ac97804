// The life of the process: switches, start-up, the editor's loop, and the exit code with its
// message. Once the terminal is open it is closed on every way out, before anything is printed.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "cmd/edit/cli.h"
#include "cmd/edit/config.h"
#include "cmd/edit/notsaved.h"
#include "cmd/edit/printer.h"
#include "cmd/edit/shown.h"
#include "editor/files/osfiles.h"
#include "term/term.h"

namespace shell {

int run(const std::vector<std::string>& args, const host& h) {
  parsed p = switches(args, h.out, h.err);
  if (p.stop) return p.code;
  if (p.opts.Recover && p.file.empty()) return listRecovery(h.recovery, h.out, h.err);
  // Standard input is read whole before the terminal is taken: when it is the keyboard, the user
  // types the text first.
  std::string piped;
  if (p.fromStdin) {
    auto in = h.readStdin();
    if (!in) {
      h.err << "edit: " << shown(in.error().text) << "\n";
      return 1;
    }
    piped = std::move(*in);
  }
  // From here on the document has no name of its own.
  const std::string named = p.fromStdin ? std::string() : p.file;
  auto printer = h.printer();
  auto config = h.config();
  p.opts.Printer = printer.get();
  p.opts.Config = config.get();

  auto opened = h.openTerminal();
  if (!opened) {
    h.err << "edit: " << shown(opened.error().text) << "\n";
    return 1;
  }
  screen::Terminal& scr = *opened->scr;
  // The editor's thread ends in order once the screen is closed, unless it is blocked in a file
  // operation; the watcher gives it most of a second, then writes the copy and ends the process
  // itself, so that a request to end is always obeyed within about a second.
  std::atomic<editor::Editor*> edPtr{nullptr};
  std::atomic<bool> finished{false};
  auto watcher = h.watch([&] {
    (void)scr.Close();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < deadline) {
      if (finished.load()) return;
      if (editor::Editor* e = edPtr.load(); e && e->Ending()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (finished.load()) return;
    int code = 0;
    if (editor::Editor* e = edPtr.load()) {
      const auto last = e->LastCopy();
      if (last.modified) {
        notSaved(h.err, last.name, last.copied);
        code = 1;
      }
    }
    std::_Exit(code);
  });
  p.opts.Clipboard = opened->clip.get();
  auto ed = editor::Editor::New(&scr, &h.files, p.opts);
  edPtr.store(ed.get());

  auto shutdown = [&] {
    finished.store(true);
    if (watcher) watcher->stop();
    (void)scr.Close();
  };

  if (p.fromStdin) {
    ed->OpenText(std::move(piped));
    // Read-only, piped text is only looked at (man ls | edit /R -): leaving asks nothing.
    if (p.opts.ReadOnly) ed->doc.markClean();
  } else if (!named.empty()) {
    const base::Status st = p.opts.Recover ? ed->Recover(named) : ed->Open(named);
    if (!st) {
      shutdown();
      h.err << "edit: " << shown(st.error().text) << "\n";
      return 1;
    }
    if (!p.opts.ReadOnly && !h.writable(named)) ed->SetReadOnly();
  }
  if (p.line > 0) place(*ed, p.line, p.col);

  const base::Status st = ed->Run();
  shutdown();
  // An untitled document's changes are got back by the id of its copy.
  const std::string back = named.empty() ? ed->RecoverArg() : named;
  if (st) {
    if (ed->Modified() && !ed->Quit()) {
      notSaved(h.err, back, ed->ChangesKept());
      return 1;
    }
    return 0;
  }
  h.err << "edit: " << shown(st.error().text) << "\n";
  if (ed->Modified()) notSaved(h.err, back, ed->ChangesKept());
  return 1;
}

int run(const std::vector<std::string>& args) {
  editor::OSFiles files;
  const host h{
      .out = std::cout,
      .err = std::cerr,
      .files = files,
      .recovery = files,
      .readStdin = readStdin,
      .writable = writable,
      .printer = newPrinter,
      .config = newConfig,
      .openTerminal = []() -> base::Result<terminal> {
        auto scr = term::Open();
        if (!scr) return std::unexpected(scr.error());
        std::shared_ptr<term::Screen> shared = std::move(*scr);
        auto clip = term::NewClipboard(*shared);
        return terminal{std::move(shared), std::move(clip)};
      },
      .watch = watch,
  };
  return run(args, h);
}

}  // namespace shell
