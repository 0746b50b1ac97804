/*
 * Turns the command line into a parsed record, and prints the answers that need no editor.
 * switches goes through the arguments from left to right, testing each for a help or version word,
 * then "--", then a +LINE place, then a switch, and takes what is left as the file name. An answer
 * or a mistake sets stop and returns at once, so the arguments after it are not read; a mistake
 * also sets code to 2. listRecovery works apart from this, on a store its caller passes in.
 */
#include "cmd/edit/cli.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#include "buildinfo/buildinfo.h"
#include "cmd/edit/shown.h"
#include "editor/files/recovery_copy.h"
#include "editor/release.h"

namespace shell {

const char* const usage =
    "usage: edit [/B] [/G] [/H] [/NOHI] [/R] [/RECOVER] [/MODERN | /WORDSTAR] [file]\n"
    "  /B      monochrome, whatever the terminal can show\n"
    "  /G      (fast CGA: taken, does nothing)\n"
    "  /H      (most rows: taken, does nothing; the terminal's size is used)\n"
    "  /NOHI   no bright colours (8 colours)\n"
    "  /RECOVER  open the file with the changes a session did not save;\n"
    "            with no file, list the files that have such changes\n"
    "  /R      read-only: look at the file, copy from it and search it, no changes\n"
    "  /MODERN    the modern keys: Ctrl+N, Ctrl+S, Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V\n"
    "  /WORDSTAR  the Kestrel Editor's own keys: Ctrl+Q,F, Ctrl+Y\n"
    "             (without either, the keys Options, Keys saved, else modern)\n"
    "  file    the file to edit; one that isn't there is a new file\n"
    "  --version  the version, the commit and the build time\n"
    "  --verbose-version  the same, with the libraries in this build\n";

namespace {

using editor::appName;
using editor::appVersion;

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which the bytes
  // of a UTF-8 name can be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

enum class sw { none, mono, ignored, noHi, readOnly, recover, modern, wordStar };

// A switch is written with "/" or, where allowed, with "-" in its place.
struct switchRow {
  const char* word;  // lower case, without the leading character
  bool dash;         // also accepted with "-"
  sw what;
};

// "-g" matches no row and ends as an unknown option, while "-h" is taken as a request for help
// before this table is consulted.
constexpr switchRow switchTable[] = {
    {"b", true, sw::mono},        {"g", false, sw::ignored},        {"h", false, sw::ignored},
    {"nohi", true, sw::noHi},     {"r", true, sw::readOnly},        {"recover", true, sw::recover},
    {"modern", true, sw::modern}, {"wordstar", true, sw::wordStar},
};

// Expects arg already in lower case. A path such as "/home/a.txt" matches no row and gives none,
// so it can still become the file name.
sw lookup(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return sw::none;
  const std::string word = arg.substr(1);
  for (const auto& row : switchTable) {
    if (word == row.word && (arg[0] == '/' || row.dash)) return row.what;
  }
  return sw::none;
}

// number reads decimal digits, at least one, and stops at the first other character; a number too
// large for an int is taken as the largest, which the document's size then cuts down.
bool number(std::string_view& s, int& n) {
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front()))) return false;
  n = 0;
  for (; !s.empty() && std::isdigit(static_cast<unsigned char>(s.front())); s.remove_prefix(1)) {
    const int d = s.front() - '0';
    // The test comes before the multiplication, so n never overflows. With a largest int of
    // 2147483647, 214748364 followed by 7 still fits exactly; followed by 8 it becomes the
    // largest, and stays there for any further digits.
    n = n > (std::numeric_limits<int>::max() - d) / 10 ? std::numeric_limits<int>::max()
                                                       : n * 10 + d;
  }
  return true;
}

// position reads +LINE, +LINE:COL or +LINE,COL (the form nano writes). A line or column of 0 is
// taken as 1 rather than refused: it can only mean the start.
bool position(std::string_view arg, int& line, int& col) {
  // Drops the "+", which the caller has already checked for.
  arg.remove_prefix(1);
  int l = 0, c = 1;
  if (!number(arg, l)) return false;
  if (!arg.empty()) {
    if (arg.front() != ':' && arg.front() != ',') return false;
    arg.remove_prefix(1);
    // Refuses "+12:" for its missing column and "+12:5x" for what follows it. line and col are
    // written only after every check has passed.
    if (!number(arg, c) || !arg.empty()) return false;
  }
  line = std::max(l, 1);
  col = std::max(c, 1);
  return true;
}

}  // namespace

parsed switches(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  parsed p;
  p.opts.CRLF = newDocumentCRLF;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The lowered copy serves only for matching; the file name and the messages keep arg as typed.
    const std::string a = lower(arg);
    if (a == "/?" || a == "-h" || a == "--help" || a == "-help") {
      out << usage;
      p.stop = true;
      return p;
    }
    if (a == "--version" || a == "-version" || a == "-v") {
      out << buildinfo::Read(appName, appVersion).Line() << "\n";
      p.stop = true;
      return p;
    }
    if (a == "--verbose-version") {
      out << buildinfo::Read(appName, appVersion).Verbose();
      p.stop = true;
      return p;
    }
    if (a == "--") {
      if (i + 1 < args.size()) {
        p.file = args[i + 1];
        // After "--" a "-" is an ordinary file name, not standard input.
        p.fromStdin = false;
      }
      break;
    }
    // "+" and a digit is a place in the file, as other Unix editors take it; a file whose name
    // begins so is reached as ./+5 or after "--".
    if (arg.size() >= 2 && arg[0] == '+' && std::isdigit(static_cast<unsigned char>(arg[1]))) {
      if (!position(arg, p.line, p.col)) {
        err << "edit: " << shown(arg)
            << " is no place in the file: +LINE or +LINE:COLUMN, from 1\n";
        p.code = 2;
        p.stop = true;
        return p;
      }
      continue;
    }
    // A recognised switch continues the outer loop; none only leaves this switch statement, and
    // the argument goes on to the checks below.
    switch (lookup(a)) {
      case sw::mono:
        p.opts.Mono = true;
        continue;
      case sw::ignored:
        continue;
      case sw::noHi:
        p.opts.NoHi = true;
        continue;
      case sw::readOnly:
        p.opts.ReadOnly = true;
        continue;
      case sw::recover:
        p.opts.Recover = true;
        continue;
      case sw::modern:
        p.opts.Keys = editor::KeysModern;
        p.opts.KeysSet = true;
        continue;
      case sw::wordStar:
        p.opts.Keys = editor::KeysWordStar;
        p.opts.KeysSet = true;
        continue;
      case sw::none:
        break;
    }
    // The length test lets a lone "-" through, to be taken as standard input.
    if (arg.size() >= 2 && arg[0] == '-') {
      err << "edit: unknown option " << shown(arg) << "\n" << usage;
      p.code = 2;
      p.stop = true;
      return p;
    }
    if (!p.file.empty()) {
      err << "edit: Scribbly edits one file: " << shown(p.file) << " and " << shown(arg)
          << " given\n";
      p.code = 2;
      p.stop = true;
      return p;
    }
    p.file = arg;
    p.fromStdin = arg == "-";
  }
  // Tested after the loop because /RECOVER and "-" may come in either order.
  if (p.fromStdin && p.opts.Recover) {
    err << "edit: /RECOVER needs the name of a file, not - (standard input)\n";
    p.code = 2;
    p.stop = true;
  }
  return p;
}

// An empty list is a normal answer with exit code 0; only a failure to read the store gives 1.
int listRecovery(editor::RecoveryStore& store, std::ostream& out, std::ostream& err) {
  auto copies = store.RecoveryCopies();
  if (!copies) {
    err << "edit /RECOVER: " << shown(copies.error().text) << "\n";
    return 1;
  }
  const std::vector<std::string> names = editor::listLines(*copies);
  if (names.empty()) {
    out << "No files to recover.\n";
    return 0;
  }
  out << "Files with changes that were not saved (edit /RECOVER file):\n";
  for (const auto& n : names)
    out << "  " << shown(n) << "\n";
  return 0;
}

}  // namespace shell
