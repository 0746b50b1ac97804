// The Windows clipboard as the editor's Clipboard: Unicode text, CR LF between lines on the
// clipboard, and up to ten tries, 20 ms apart, when another program has it open.
#pragma once

#include <memory>

#include "screen/clipboard.h"

namespace term {

std::unique_ptr<screen::Clipboard> newWinClipboard();

}  // namespace term
