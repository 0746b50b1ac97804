// A stand-in print command for the Windows printer tests, copied onto the search path as lpr.exe
// or lp.exe. What it does comes from the environment: STANDIN_OUT names a file that receives its
// standard input, STANDIN_SAY is written to its standard output, STANDIN_EXIT is its exit code,
// STANDIN_WAIT the milliseconds it waits before it reads, as a busy spooler does.
// Any argument makes it fail with 9: the print command must be started without arguments.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
  if (argc != 1) return 9;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  if (const char* wait = std::getenv("STANDIN_WAIT")) ::Sleep(static_cast<DWORD>(std::atoi(wait)));
  if (const wchar_t* out = _wgetenv(L"STANDIN_OUT")) {
    std::FILE* f = _wfopen(out, L"wb");
    if (!f) return 8;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0)
      std::fwrite(buf, 1, n, f);
    std::fclose(f);
  }
  if (const char* say = std::getenv("STANDIN_SAY")) std::fputs(say, stdout);
  const char* code = std::getenv("STANDIN_EXIT");
  return code ? std::atoi(code) : 0;
}
