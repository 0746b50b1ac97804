// The input decoder: bytes from a byte-stream terminal in, events of the screen contract out.
// It reads no device and no clock: the caller says whether input has paused, so the waiting for
// the rest of a sequence is the caller's (one read time-out) and every case is a table row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "term/terminfo.h"

namespace term {

// What decoding the start of some bytes gave: an event and the bytes it used, or the news that
// the bytes end inside a sequence that may still be completed. An event with KeyNone was
// recognised but means nothing; its bytes are used up all the same.
struct keyResult {
  screen::Event ev;
  std::size_t used = 0;
  bool incomplete = false;
};

class keyDecoder {
 public:
  // Key sequences of the terminal description, each mapped to its event. Read only once built.
  std::map<std::string, screen::Event, std::less<>> seqs;
  // The markers a terminal in bracketed paste mode puts around pasted text; empty: none.
  std::string pasteStart, pasteEnd;

  struct decoded {
    std::vector<screen::Event> events;
    std::string rest;  // an incomplete sequence at the end: put it before the next bytes read
  };
  // decode turns as many bytes as form whole events into events. paused says that no more bytes
  // came within the read time-out; an incomplete sequence is then decoded by force.
  decoded decode(std::string_view data, bool paused) const;
  // decodeInto is decode appending to out; it returns how many bytes at the end were left over.
  std::size_t decodeInto(std::vector<screen::Event>& out, std::string_view data, bool paused) const;

  // one decodes the event at the start of data, which is not empty.
  keyResult one(std::string_view data) const;
  // partial decodes an incomplete start after a pause: ESC and a byte become Alt and that byte.
  keyResult partial(std::string_view data) const;
  // paste decodes a bracketed paste at the start of data: everything up to the end marker is one
  // KeyPaste event. It is incomplete until the end marker has arrived, however long that takes.
  keyResult paste(std::string_view data) const;
  // pasting tells whether data begins a paste (or, beyond ESC [, its start marker) whose end has
  // not arrived: a pause in the input does not end it.
  bool pasting(std::string_view data) const;
  // replying tells whether data begins a terminal's reply to a query (a DCS or OSC string) whose
  // end has not arrived: a pause does not end it either, a byte that no reply holds does.
  bool replying(std::string_view data) const;
};

keyDecoder newKeyDecoder(const Terminfo& ti);

// single decodes one character or control byte at the start of data, which is not empty.
keyResult single(std::string_view data);
// csiKey decodes data that begins with ESC [.
keyResult csiKey(std::string_view data);
// sgrMouse decodes the fields between "ESC [<" and the final byte of an SGR mouse report.
screen::Event sgrMouse(std::string_view fields, char final);
// modifiers turns an xterm modifier number into a set of held modifiers.
screen::Mod modifiers(std::int64_t m);

}  // namespace term
