#include "cmd/edit/cli.h"

namespace shell {

// Scripts, makefiles and most tools here read a carriage return as part of the line.
const bool newDocumentCRLF = false;

}  // namespace shell
