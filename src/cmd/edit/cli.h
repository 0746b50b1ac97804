// The command line of edit: switches, the usage text, and the answers that print and stop.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cmd/edit/watcher.h"
#include "editor/editor.h"
#include "screen/clipboard.h"
#include "screen/screen.h"

namespace shell {

// What reading the command line gives: the options, the file name (empty for none), and, when
// `stop` is set, the exit code the program ends with at once.
struct parsed {
  editor::Options opts;
  std::string file;
  bool fromStdin = false;  // the file name was "-": the document is read from standard input
  int line = 0;            // +LINE[:COL], counted from 1; 0 when not given
  int col = 0;
  int code = 0;
  bool stop = false;
};

extern const char* const usage;

// The line ending of a new document: the platform's own (a line feed, or CR LF on Windows).
extern const bool newDocumentCRLF;

parsed switches(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// listRecovery prints the files that have recovery copies; returns the exit code.
int listRecovery(editor::RecoveryStore& store, std::ostream& out, std::ostream& err);

// writable tells whether the file may be written: only a permission error says no.
bool writable(const std::string& path);

// readStdin reads all of standard input, as bytes.
base::Result<std::string> readStdin();

// place puts the cursor on a line and column counted from 1, as +LINE:COL asks, kept within the
// document and the line's text, with the line in the middle of the window where it can be.
void place(editor::Editor& ed, int line, int col);

// A terminal that the program has switched over, and the computer's clipboard as seen from it
// (which may refer to the screen, and so goes first).
struct terminal {
  std::shared_ptr<screen::Terminal> scr;
  std::unique_ptr<screen::Clipboard> clip;
};

// host is what run takes from the system: the streams, the files and the recovery copies, the
// terminal, and the services handed to the editor. run(args) gives it the system's own.
struct host {
  std::ostream& out;
  std::ostream& err;
  editor::Files& files;
  editor::RecoveryStore& recovery;
  std::function<base::Result<std::string>()> readStdin;
  std::function<bool(const std::string&)> writable;
  std::function<std::unique_ptr<editor::Printer>()> printer;
  std::function<std::unique_ptr<editor::Config>()> config;
  std::function<base::Result<terminal>()> openTerminal;
  std::function<std::unique_ptr<Watcher>(std::function<void()>)> watch;
};

// run is the whole life of the process; it returns the exit code.
int run(const std::vector<std::string>& args);
int run(const std::vector<std::string>& args, const host& h);

}  // namespace shell
