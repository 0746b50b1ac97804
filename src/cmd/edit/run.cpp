#include <iostream>

#include "cmd/edit/cli.h"

namespace shell {

int run(const std::vector<std::string>& args) {
  const parsed p = switches(args, std::cout, std::cerr);
  if (p.stop) return p.code;
  if (p.opts.Recover && p.file.empty()) {
    std::cout << "No files to recover.\n";
    return 0;
  }
  std::cerr << "edit: this build has no terminal driver yet\n";
  return 1;
}

}  // namespace shell
