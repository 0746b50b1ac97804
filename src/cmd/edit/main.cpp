#include <string>
#include <vector>

#include "cmd/edit/cli.h"

#ifdef _WIN32
#include "base/win.h"
// after windows.h
#include <shellapi.h>

// The narrow argv of Windows is in the ANSI code page, which cannot name every file: the
// arguments are taken from the wide command line and made UTF-8 like every other path here.
int main(int, char**) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; argv && i < argc; ++i) {
    args.push_back(base::win::narrow(argv[i]));
  }
  if (argv) ::LocalFree(argv);
  return shell::run(args);
}
#else
int main(int argc, char** argv) {
  return shell::run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
