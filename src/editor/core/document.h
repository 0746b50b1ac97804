// The document: its lines, its undo history, the file it belongs to with the format it is written
// in, and the state of its recovery copy. It knows nothing of where it is shown; a View holds the
// cursor, the selection and the scroll.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "editor/core/buffer.h"
#include "editor/core/format.h"

namespace editor {

class View;

struct fileState {
  std::string name;  // empty for an untitled document
  format fmt;
  std::string dir;   // where the file dialog opens; empty: the current folder
  std::string spec;  // the file dialog's pattern; empty: "*.*"
  FileInfo info;     // size and time when last read or written by this editor
  bool known = false;
  bool absent = false;  // when last noted there was no file at `name`: one that appears is a change
};

// A state of the document to go back to, with the place in its view that goes with it.
struct snapshot {
  LineList lines;
  int cx = 0, cy = 0, top = 0, left = 0;
  std::uint64_t id = 0;
  std::uint64_t dropped = 0;  // the buffer's `dropped` when the snapshot was taken
  std::int64_t bytes = 0;     // what the step holds that the document does not (an estimate)
};

// The run of like keys an undo step grows by while they follow on where the last one ended;
// `none` (any other event) always starts a step of its own.
enum class undoRun : std::uint8_t { none, typing, backspace, del };

struct undoState {
  std::vector<snapshot> undo;  // oldest first
  std::vector<snapshot> redo;
  std::int64_t lines = 0;  // lines held by the snapshots in `undo`
  std::int64_t bytes = 0;  // memory the snapshots in `undo` hold of their own, as counted there
  // What `bytes` may reach before the oldest steps are dropped; the newest step is always kept.
  std::int64_t budget = std::int64_t{64} << 20;
  std::uint64_t state = 0;
  std::uint64_t clean = 0;
  std::uint64_t next = 0;
  undoRun kind = undoRun::none;
  int endX = 0, endY = 0;
  int run = 0;
};

struct recoveryState {
  std::uint64_t state = 0;                        // undo state of the last copy; 0: none since load
  std::chrono::system_clock::time_point saved{};  // when the last copy was written
  // Copies from earlier sessions are pending: neither taken nor declined. They stay on disk, and
  // the document's own copies are kept apart from them.
  bool offered = false;
  // This editor's own copy of the document is on disk: only such a copy is removed at a normal
  // end.
  bool mine = false;
  // A save that wrote over the file in place failed part-way: the copy holds the text, and is
  // not removed at a normal end, until a save succeeds.
  bool held = false;
  // The name an untitled document's copies are kept under, once it has one (files.h).
  std::string untitled;
  // The id of a copy whose text was taken back: removed once a copy of this editor's holds it.
  std::string adopted;
  std::chrono::system_clock::time_point tried{};    // when the last copy failed
  std::chrono::system_clock::time_point checked{};  // when the copy was last seen to be there
};

// What the edits of one event did to the list of lines, in order, for the bookmarks to follow
// (core/marks.cpp): lines inserted or deleted, a line broken into several, two lines joined. Lines
// changed in place are not listed: the bookmarks compare them before and after. When the list is
// replaced whole (Undo, Redo, a new text), or more was done than is worth listing, `known` is
// false and the bookmarks compare the lists instead.
struct lineEdit {
  enum kind_t : std::uint8_t { insert, erase, split, join };
  kind_t kind = insert;
  int row = 0;
  int count = 0;  // insert: lines inserted; erase: lines deleted; split: lines made after row
  // split: the line broken, its first `keep` code points staying at the start of line row and the
  // rest ending the last new line; join: line row + 1 before it was joined to line row.
  Line was{};
  std::size_t keep = 0;
  Line first{};  // split: line row afterwards
  Line last{};   // split: the last new line; join: the joined line
};
struct lineEdits {
  std::vector<lineEdit> list;
  bool known = true;
};

struct copyJob;    // editor/files/recovery_copy.h
struct copyTrail;  // editor/files/recovery_copy.h
struct fileText;   // editor/files/recovery_copy.h

class Document {
 public:
  Document();

  // ---- The text ---------------------------------------------------------------------------
  int lines() const { return buf->Lines(); }
  // A line's text, as the cursor, the drawing and the edits take it. In a document with mixed
  // line endings (format::mixed) the lines hold the CR of their CR LF endings, which is no text:
  // it is left out here, and setLine keeps it where it was.
  Line line(int row) const { return file.fmt.mixed ? textOf(row, buf->Line(row)) : buf->Line(row); }
  // textOf: the text of line row, which the buffer holds as stored.
  Line textOf(int row, const Line& stored) const;
  std::string text() const { return buf->String(); }
  // revision changes with every change of the lines, saved or not.
  std::uint64_t revision() const { return buf->rev; }
  bool modified() const { return dirty; }
  // load makes text the whole document: unmodified, with no history.
  void load(std::string text);
  // The edits: the buffer's own, which also leave the document modified. A line ending stays at
  // the end of the text it ended, which matters when lines end in more than one way: a line that
  // is set keeps its ending, lines inserted or made by a break end as most lines do, and the last
  // line has no ending unless the file has a final one.
  void setLine(int row, Line l);
  void insertLines(int row, std::vector<Line> ls);
  void deleteLines(int from, int to);  // from..to-1
  // splitLine breaks line row into first and the rest (Enter, or pasted lines): the last of them
  // ends as line row did. Of the old line, the first `keep` code points begin `first` and the
  // others end the last line. joinLines makes lines row and row + 1 one line (the break between
  // them deleted), which ends as line row + 1 did; `joined` ends with line row + 1.
  void splitLine(int row, Line first, std::vector<Line> rest, std::size_t keep);
  void joinLines(int row, Line joined);
  // startEdits begins the list of `edits` afresh; forgetEdits says that it no longer tells.
  void startEdits() { edits = {}; }
  void forgetEdits();

  // ---- Undo and redo (core/undo.cpp) --------------------------------------------------------
  // take is the snapshot the event loop keeps before each event; record makes it an undo step
  // of kind k, which joins the last step when k continues that step's run from where it ended.
  // The view gives the cursor that goes with the state.
  snapshot take(const View& v) const;
  void record(const snapshot& before, undoRun k, const View& v);
  // undo and redo step back and forth; false when there is no step. The view is put where the
  // state it gives back had its cursor.
  bool undoStep(View& v);
  bool redoStep(View& v);
  void restore(const snapshot& s, View& v);
  bool canUndo() const { return !undo.undo.empty(); }
  bool canRedo() const { return !undo.redo.empty(); }
  void resetUndo();
  // markClean: the document as it is now is what its file holds. markChanged: it is not, though
  // no edit made it so (as with a recovered text): a state of its own, not the clean one.
  void markClean();
  void markChanged();

  // indentsWithTabs decides from a document's first indented lines whether it is indented with
  // tabs.
  static bool indentsWithTabs(const Buffer& b);

 private:
  // The stored line row ends with the CR of a CR LF ending.
  bool heldCR(int row, const Line& stored) const;
  // l as stored with the ending most lines have.
  Line endedAsMost(const Line& l) const;
  void noteEdit(lineEdit e);

 public:
  // ---- Fields -------------------------------------------------------------------------------
  std::shared_ptr<Buffer> buf;
  fileState file;
  undoState undo;
  recoveryState rec;
  bool dirty = false;
  lineEdits edits;
  bool tabIndent = false;  // indented with tab characters (set when the text is loaded)
  std::optional<base::Error> copyError;  // why the last copy could not be written
  // A copy of a large document being written on a thread of its own; destroying it waits for it.
  std::shared_ptr<copyJob> copying;
  // What the last copy of a large document holds, when it went to a journal; see
  // files/recovery_copy.h.
  std::shared_ptr<const copyTrail> trail;
  // The document's file as last read or written, while its lines are what it holds: the first
  // copy of a large document is a journal on it.
  std::shared_ptr<const fileText> disk;
};

}  // namespace editor
