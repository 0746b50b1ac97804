// What the shell prints comes partly from outside the program (file names, the system's error
// texts, lines of a document), and it goes to the user's terminal, which would act on control
// characters in it: a name holding an escape sequence could set the window's title, move the
// cursor or write over the line before. Such characters are printed as escapes instead.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// shown is text with every character a terminal would act on or draw misleadingly written as an
// escape: the C0 and C1 controls and DEL, the bidirectional embeddings, overrides and isolates,
// and bytes that are not UTF-8. Tab, line feed and carriage return become \t, \n and \r, every
// other such character one \xHH for each of its bytes, as a shell reads them inside $'...'.
std::string shown(std::string_view text);

// needsEscape: shown would change the text.
bool needsEscape(std::string_view text);

// dollarQuoted is the text as a $'...' word of the shell, which gives back exactly its bytes:
// escapes as in shown, and the quote and the backslash escaped.
std::string dollarQuoted(std::string_view text);

}  // namespace shell
