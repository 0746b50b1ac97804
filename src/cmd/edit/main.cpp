#include <string>
#include <vector>

#include "cmd/edit/cli.h"

int main(int argc, char** argv) {
  return shell::run(std::vector<std::string>(argv + 1, argv + argc));
}
