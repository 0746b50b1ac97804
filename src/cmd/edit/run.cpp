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
#include "cmd/edit/watcher.h"
#include "editor/files/osfiles.h"
#include "term/term.h"

namespace shell {

int run(const std::vector<std::string>& args) {
  parsed p = switches(args, std::cout, std::cerr);
  if (p.stop) return p.code;
  editor::OSFiles files;
  if (p.opts.Recover && p.file.empty()) return listRecovery(files, std::cout, std::cerr);
  // Standard input is read whole before the terminal is taken: when it is the keyboard, the user
  // types the text first.
  std::string piped;
  if (p.fromStdin) {
    auto in = readStdin();
    if (!in) {
      std::cerr << "edit: " << in.error().text << "\n";
      return 1;
    }
    piped = std::move(*in);
  }
  // From here on the document has no name of its own.
  const std::string named = p.fromStdin ? std::string() : p.file;
  auto printer = newPrinter();
  auto config = newConfig();
  p.opts.Printer = printer.get();
  p.opts.Config = config.get();

  auto opened = term::Open();
  if (!opened) {
    std::cerr << "edit: " << opened.error().text << "\n";
    return 1;
  }
  term::Screen& scr = **opened;
  // The editor's thread ends in order once the screen is closed, unless it is blocked in a file
  // operation; the watcher gives it most of a second, then writes the copy and ends the process
  // itself, so that a request to end is always obeyed within about a second.
  std::atomic<editor::Editor*> edPtr{nullptr};
  std::atomic<bool> finished{false};
  auto watcher = watch([&] {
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
      if (last.modified && !last.name.empty()) {
        notSaved(std::cerr, last.name, last.copied);
        code = 1;
      }
    }
    std::_Exit(code);
  });
  auto clipboard = term::NewClipboard(scr);
  p.opts.Clipboard = clipboard.get();
  auto ed = editor::Editor::New(&scr, &files, p.opts);
  edPtr.store(ed.get());

  auto shutdown = [&] {
    finished.store(true);
    if (watcher) watcher->stop();
    (void)scr.Close();
  };

  if (p.fromStdin) {
    ed->OpenText(std::move(piped));
    // Read-only, piped text is only looked at (man ls | edit /R -): leaving asks nothing.
    if (p.opts.ReadOnly) ed->markClean();
  } else if (!named.empty()) {
    const base::Status st = p.opts.Recover ? ed->Recover(named) : ed->Open(named);
    if (!st) {
      shutdown();
      std::cerr << "edit: " << st.error().text << "\n";
      return 1;
    }
    if (!p.opts.ReadOnly && !writable(named)) ed->SetReadOnly();
  }
  if (p.line > 0) place(*ed, p.line, p.col);

  const base::Status st = ed->Run();
  shutdown();
  if (st) {
    if (!named.empty() && ed->Modified() && !ed->Quit()) {
      notSaved(std::cerr, named, ed->ChangesKept());
      return 1;
    }
    return 0;
  }
  std::cerr << "edit: " << st.error().text << "\n";
  if (ed->Modified()) notSaved(std::cerr, named, ed->ChangesKept());
  return 1;
}

}  // namespace shell
