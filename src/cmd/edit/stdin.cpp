// Standard input as the document: "edit -" reads it whole before the terminal is opened, so the
// keys then come from the terminal itself.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cmd/edit/cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace shell {

base::Result<std::string> readStdin() {
#ifdef _WIN32
  // Text mode would turn CR LF into LF, and the document keeps the line endings it was given.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  const bool typed = ::_isatty(::_fileno(stdin));
  const char* const end = "Ctrl+Z and Enter";
#else
  const bool typed = ::isatty(STDIN_FILENO);
  const char* const end = "Ctrl+D on a line of its own";
#endif
  // Typed text has no end the user can see coming: say how to give one.
  if (typed) std::fprintf(stderr, "edit: reading the text from the keyboard; %s ends it\n", end);
  std::string text;
  char chunk[65536];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
    text.append(chunk, n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(stdin)) {
    const int e = errno;
    return base::fail(std::string("can't read standard input: ") + std::strerror(e));
  }
  return text;
}

}  // namespace shell
