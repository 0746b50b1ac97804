// The command line of edit: switches, the usage text, and the answers that print and stop.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "editor/editor.h"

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

// run is the whole life of the process; it returns the exit code.
int run(const std::vector<std::string>& args);

}  // namespace shell
