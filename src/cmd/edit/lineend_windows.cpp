#include "cmd/edit/cli.h"

namespace shell {

const bool newDocumentCRLF = true;

}  // namespace shell
