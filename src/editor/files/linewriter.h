// Writing a document straight from its lines: the bytes of the file are made one block at a time
// and handed on, so a save or a recovery copy of a document of hundreds of megabytes never holds
// the whole file's bytes beside the lines they come from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/core/buffer.h"
#include "editor/files/fileformat.h"
#include "editor/files/files.h"

namespace editor {

// The size of the blocks writeLines hands on; a line longer than this goes in pieces.
inline constexpr std::size_t writeBlock = 1 << 18;

// How far a writing has got, for a percentage of it: lineUnits for every line whose bytes have
// gone out, and the share of the line being written that has (a long line goes in pieces). The
// bytes are not counted before: that takes a walk over every line, which in a document of
// millions of them costs about as much as the writing itself.
inline constexpr std::uint64_t lineUnits = 1024;

// writeLines gives out exactly the bytes that encodeFile gives for the lines joined by line
// feeds, in blocks of about writeBlock bytes. False when out refused a block (nothing more is
// made then). place, when given, says before every block how far the writing has got, of
// lines.size() * lineUnits.
bool writeLines(const LineList& lines, const format& fmt, const byteSink& out,
                std::uint64_t* place = nullptr);

// linesSource is a byteSource of the lines in fmt. It holds its own snapshot of the lines, so it
// stays valid (and gives the same bytes) however the document changes meanwhile. place is
// writeLines's, and must outlive every use of the source.
byteSource linesSource(LineList lines, format fmt, std::uint64_t* place = nullptr);

// cp437Misses counts the characters of the lines that code page 437 cannot hold (a save in it
// writes each as "?"), and the others above ASCII, whose bytes a save in UTF-8 would change.
struct cp437Count {
  std::size_t misses = 0;
  std::size_t others = 0;
};
cp437Count cp437Misses(const LineList& lines);

}  // namespace editor
