// The life of the process: switches, start-up, the editor's loop, and the exit code with its
// message. Once the terminal is open it is closed on every way out, before anything is printed.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "cmd/edit/cli.h"
#include "cmd/edit/config.h"
#include "cmd/edit/printer.h"
#include "cmd/edit/watcher.h"
#include "editor/files/osfiles.h"
#include "term/term.h"

namespace shell {

namespace {

void notSaved(const std::string& file) {
  if (file.empty()) {
    std::cerr << "edit: the changes were not saved\n";
  } else {
    std::cerr << "edit: the changes were not saved: edit /RECOVER " << file << " gets them back\n";
  }
}

}  // namespace

int run(const std::vector<std::string>& args) {
  parsed p = switches(args, std::cout, std::cerr);
  if (p.stop) return p.code;
  editor::OSFiles files;
  if (p.opts.Recover && p.file.empty()) return listRecovery(files, std::cout, std::cerr);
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
        if (!last.copied) std::cerr << "edit: " << last.copied.error().text << "\n";
        notSaved(p.file);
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

  if (!p.file.empty()) {
    const base::Status st = p.opts.Recover ? ed->Recover(p.file) : ed->Open(p.file);
    if (!st) {
      shutdown();
      std::cerr << "edit: " << st.error().text << "\n";
      return 1;
    }
    if (!p.opts.ReadOnly && !writable(p.file)) ed->SetReadOnly();
  }

  const base::Status st = ed->Run();
  shutdown();
  if (st) {
    if (!p.file.empty() && ed->Modified() && !ed->Quit()) {
      notSaved(p.file);
      return 1;
    }
    return 0;
  }
  std::cerr << "edit: " << st.error().text << "\n";
  if (ed->Modified()) notSaved(p.file);
  return 1;
}

}  // namespace shell
