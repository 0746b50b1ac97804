// The document as a whole: open, new, save, save as and exit, the question before unsaved
// changes would be lost, and the check that another program changed the file since it was read.
//
// A failed command leaves the document as it was: a failed read never replaces it, and a failed
// write keeps its name, its changes and its undo state (the file on disk is as it was: a safe
// replace leaves it untouched, a write in place puts the old bytes back). Every message about a
// file names it, with the reason.
#include <optional>

#include "base/unicode.h"
#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/files/linewriter.h"
#include "editor/files/osfiles.h"
#include "editor/files/wording.h"

namespace editor {

namespace {

// From this size on, a save shows its progress before the file is synced to the disk, however
// quick the writing was: the sync of that much can take a noticeable time (on a slow disk, most
// of the save's).
constexpr std::uint64_t syncShown = 32 << 20;

// What a message box takes beside its line of text (its frame, margins and shadow), and what the
// status line takes beside its message (the margin and the cursor's position).
constexpr int boxMargins = 8;
constexpr int statusMargins = 13;

}  // namespace

std::string Editor::fileError(std::string_view lead, const std::string& path,
                              const base::Error& err) const {
  return fileMessage(
      lead, path, err,
      static_cast<std::size_t>(std::max(ui.cols > 0 ? ui.cols : 80, 40) - boxMargins));
}

format Editor::newFormat() const {
  format f;
  f.crlf = opts.CRLF;
  f.finalNL = true;
  f.fresh = true;
  return f;
}

std::string Editor::saveBytes() const {
  return fileBytes(Text(), doc.file.fmt);
}

std::string Editor::shownName(const std::string& path) const {
  std::u32string name = base::utf8::decode(pathBase(path));
  for (char32_t& r : name)
    r = base::unicode::toUpperSimple(r);
  return base::utf8::encode(name);
}

base::Status Editor::writeDocument(const std::string& path, saveNotes& notes) {
  notes = {};
  if (auto* stream = dynamic_cast<StreamWriter*>(files)) {
    const LineList& lines = doc.buf->lines();
    // How far the writing has got is told in lines, not bytes: counting the bytes first would
    // cost about what writing them does.
    const std::uint64_t whole = lines.size() * lineUnits;
    std::uint64_t place = 0;
    // A save is never stopped half-way: input waits until it is done.
    progress shown(*this, "Saving " + shownName(path), whole, false);
    const byteSource src = linesSource(lines, doc.file.fmt, &place);
    return stream->WriteFileNoted(
        path,
        [&](const byteSink& out) {
          std::uint64_t bytes = 0;
          const bool written = src([&](std::string_view block) {
            bytes += block.size();
            shown.step(place);
            return out(block);
          });
          // The sync to the disk comes next and gives no steps: for a large file it can take longer
          // than all the writing, and the screen would stand still.
          if (written && bytes >= syncShown) shown.show(whole);
          return written;
        },
        notes);
  }
  return files->WriteFile(path, saveBytes());
}

base::Result<std::string> Editor::readShown(const std::string& path, bool& stopped) {
  stopped = false;
  auto* paced = dynamic_cast<PacedReader*>(files);
  if (!paced) return files->ReadFile(path);
  // Made at the first word from the reader, which knows the file's size.
  std::optional<progress> shown;
  auto data = paced->ReadFileTold(path, [&](std::uint64_t done, std::uint64_t total) {
    if (!shown) shown.emplace(*this, "Opening " + shownName(path), total, true);
    return shown->step(done);
  });
  if (shown && shown->stopped()) {
    stopped = true;
    return base::fail("Opening " + path + " was cancelled");
  }
  return data;
}

bool Editor::askEncoding() {
  if (doc.file.fmt.enc != encoding::cp437) return true;
  const auto [misses, others] = cp437Misses(doc.buf->lines());
  if (misses == 0) return true;
  const std::string count =
      misses == 1 ? "1 character can't" : std::to_string(misses) + " characters can't";
  // Yes changes more than the new characters: every one of the file's own above ASCII takes
  // other bytes in UTF-8.
  const std::string change = others == 0 ? "In UTF-8 every other character keeps its bytes;"
                             : others == 1
                                 ? "In UTF-8 its 1 other non-ASCII character gets new bytes too;"
                                 : "In UTF-8 its " + std::to_string(others) +
                                       " other non-ASCII characters get new bytes too;";
  const answer said = ask({count + " be written in code page 437.", change,
                           misses == 1 ? "No writes it as \"?\"." : "No writes each as \"?\".",
                           "Save the file as UTF-8?"},
                          choices::yesNoCancel);
  if (said == answer::yes) {
    doc.file.fmt.enc = encoding::utf8;
    doc.file.fmt.bom = false;
    return true;
  }
  // No writes "?" in their place, as code page 437 files always were.
  return said == answer::no;
}

base::Status Editor::Open(const std::string& path) {
  if (!files) {
    // Nothing to read from: the document is a new one of that name, which a save cannot write.
    SetText("");
    doc.file.fmt = newFormat();
    doc.file.name = path;
    return base::ok;
  }
  auto abs = files->Abs(path);
  if (!abs) return std::unexpected(abs.error());
  bool stopped = false;
  auto data = readShown(*abs, stopped);
  if (stopped) return std::unexpected(data.error());
  if (data) {
    // One pass and no copy of the bytes: decoding works inside the buffer it is given, and the
    // document adopts the text.
    decoded d = decodeFile(std::move(*data));
    SetText(std::move(d.text));
    doc.file.fmt = d.fmt;
  } else if (data.error().kind == base::ErrorKind::NotExist) {
    SetText("");
    doc.file.fmt = newFormat();
  } else {
    return std::unexpected(data.error());
  }
  doc.file.name = *abs;
  doc.file.dir = pathDir(doc.file.name);
  noteStat(doc.file.name);
  noteFileText();
  checkRecovery();
  return base::ok;
}

void Editor::newFile() {
  SetText("");
  doc.file.name.clear();
  doc.file.known = false;
  doc.file.absent = false;
  collectCopy(true);
  doc.rec = {};
  doc.trail.reset();
  doc.disk.reset();
  offer = {};
  doc.file.fmt = newFormat();
}

bool Editor::askSave() {
  if (!doc.dirty) return true;
  const answer said = ask({"Loaded file is not saved. Save it now?"}, choices::yesNoCancelHelp);
  if (said == answer::no) return true;
  // A read-only document is never written over its own name, not even from this question.
  if (said == answer::yes)
    return doc.file.name.empty() || opts.ReadOnly ? saveAs() : saveTo(doc.file.name);
  return false;
}

void Editor::cmdNew() {
  if (askSave()) newFile();
}

void Editor::cmdOpen() {
  if (!askSave()) return;
  const std::string path = fileDialog(true);
  if (path.empty() || !files) return;
  bool stopped = false;
  auto data = readShown(path, stopped);
  if (stopped) {
    // Nothing was read into the document: it stays as it was, and one line says so.
    ui.message = "Open cancelled: " + shownName(path) + " was not loaded";
    return;
  }
  if (!data) {
    base::Error err = data.error();
    if (err.kind == base::ErrorKind::NotExist) err = {base::ErrorKind::Other, "File not found"};
    tell(fileError("Can't open ", path, err));
    return;
  }
  decoded d = decodeFile(std::move(*data));
  SetText(std::move(d.text));
  doc.file.fmt = d.fmt;
  doc.file.name = path;
  doc.file.dir = pathDir(path);
  noteStat(path);
  noteFileText();
  checkRecovery();
  offerRecovery();
}

void Editor::cmdSave() {
  if (doc.file.name.empty()) {
    saveAs();
  } else if (opts.ReadOnly) {
    tell(fileError("", doc.file.name,
                   {base::ErrorKind::Other,
                    doc.file.name + " is read-only. Use Save As to give it another name."}));
  } else {
    saveTo(doc.file.name);
  }
}

void Editor::cmdSaveAs() {
  saveAs();
}

bool Editor::saveAs() {
  const std::string path = fileDialog(false);
  if (path.empty()) return false;
  // Refused before the question: a named pipe or a device is no file to overwrite.
  if (auto* stater = dynamic_cast<Stater*>(files)) {
    if (auto info = stater->Stat(path); info && !info->Regular) {
      tell(fileError("Can't save ", path, notRegular(path)));
      return false;
    }
  }
  // A file the system marks read-only is written over only on the user's word, under any name:
  // the save lifts the mark for the write and puts it back.
  if (auto* stater = dynamic_cast<Stater*>(files)) {
    if (auto info = stater->Stat(path); info && info->ReadOnly) {
      if (ask({shownName(path) + " is read-only. Overwrite it?"}, choices::yesNo) != answer::yes) {
        return false;
      }
      return saveTo(path);
    }
  }
  // In a read-only document its own name is protected like any other file's: Enter on the name
  // the dialog offers must not write over it without a word.
  if ((path != doc.file.name || opts.ReadOnly) && files && exists(path)) {
    if (ask({"File already exists. Overwrite?"}, choices::yesNo) != answer::yes) return false;
  }
  return saveTo(path);
}

bool Editor::saveTo(const std::string& path) {
  if (!files) {
    tell(fileError("Can't save ", path, {base::ErrorKind::Other, "Nowhere to save the file"}));
    return false;
  }
  if (doc.file.name.empty() && doc.file.fmt == format{}) doc.file.fmt = newFormat();
  // A copy being written in the background ends first: a save in place keeps its own copy of the
  // text, which must not meet this one half-way.
  collectCopy(true);
  if (changedOnDisk(path)) {
    const answer said =
        ask({"The file was changed since it was loaded. Save it now?"}, choices::yesNoCancel);
    if (said != answer::yes) return false;
  }
  const format before = doc.file.fmt;
  if (!askEncoding()) return false;
  saveNotes notes;
  if (auto st = writeDocument(path, notes); !st) {
    doc.file.fmt = before;
    // The file on disk may not hold what the copy holds: the copy stays, whatever is answered
    // at the end.
    if (notes.copyHeld && path == doc.file.name) doc.rec.held = true;
    tell(fileError("Can't save ", path, st.error()));
    return false;
  }
  // (Not the old name's copy while a failed write over that file left it without the text.)
  if (path != doc.file.name) removeOwnRecovery();
  removeRecovery(path);
  // A copy whose text was taken back is in the file now.
  if (RecoveryStore* store = recoveryStore(); store && !doc.rec.adopted.empty()) {
    (void)store->RemoveCopy(doc.rec.adopted);
  }
  doc.rec.adopted.clear();
  doc.rec.offered = false;
  doc.rec.held = false;
  if (!notes.dropped.empty()) {
    std::string kept;
    for (std::size_t i = 0; i < notes.dropped.size(); ++i)
      kept += (i == 0 ? "" : i + 1 == notes.dropped.size() ? " and " : ", ") + notes.dropped[i];
    const auto width =
        static_cast<std::size_t>(std::max(ui.cols > 0 ? ui.cols : 80, 40) - statusMargins);
    ui.message = aboutFile("Saved ", path, ", but not its " + kept, width);
  }
  doc.file.name = path;
  doc.file.dir = pathDir(path);
  noteStat(path);
  doc.markClean();
  noteFileText();
  return true;
}

void Editor::cmdExit() {
  if (askSave()) quit = true;
}

bool Editor::exists(const std::string& path) {
  // By the file's information, not by reading it: a file the user may not read (mode 0200) is
  // still there to be overwritten, and reading a named pipe would wait for a writer.
  if (auto* stater = dynamic_cast<Stater*>(files)) {
    auto info = stater->Stat(path);
    return info || info.error().kind != base::ErrorKind::NotExist;
  }
  return files->ReadFile(path).has_value();
}

void Editor::noteStat(const std::string& path) {
  doc.file.known = false;
  doc.file.absent = false;
  auto* stater = dynamic_cast<Stater*>(files);
  if (!stater) return;
  if (auto info = stater->Stat(path)) {
    doc.file.info = *info;
    doc.file.known = true;
  } else {
    doc.file.absent = info.error().kind == base::ErrorKind::NotExist;
  }
}

bool Editor::changedOnDisk(const std::string& path) {
  auto* stater = dynamic_cast<Stater*>(files);
  if (!stater || path != doc.file.name) return false;
  // A file that another program created since the document was opened as a new one would be
  // overwritten without a word otherwise.
  if (doc.file.absent) return stater->Stat(path).has_value();
  if (!doc.file.known) return false;
  auto info = stater->Stat(path);
  // A file that has disappeared counts as unchanged: the save simply writes it again.
  if (!info) return false;
  return info->Size != doc.file.info.Size || info->ModTime != doc.file.info.ModTime;
}

}  // namespace editor
