// The Editor is the one object all of the editor's behaviour works on: the document and its
// cursor, the selection and the clipboard, the undo history, the settings, the file being edited
// and the screen state. Its members are implemented one concern per file under core/, ui/ and
// files/; this header declares them all, grouped by concern.
//
// Coordinates: `cx`, `want`, `ax`, `left` are display columns (tabs expanded, wide characters two
// columns); `cy`, `ay`, `top` are line numbers; a code point's place in a line is an index, and
// the two meet only through colIndex and indexCol.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "editor/core/buffer.h"
#include "editor/core/keys.h"
#include "editor/files/fileformat.h"
#include "editor/files/files.h"
#include "editor/host.h"
#include "editor/ui/progress.h"
#include "editor/ui/settings.h"
#include "editor/ui/theme.h"
#include "screen/clipboard.h"
#include "screen/screen.h"

namespace editor {

// What the program shell hands to New. The pointers are owned by the caller and outlive the
// editor; each may be null.
struct Options {
  bool Mono = false;  // draw without colours
  bool NoHi = false;  // at most the eight basic colours
  editor::Printer* Printer = nullptr;
  editor::Config* Config = nullptr;
  bool CRLF = false;  // line ending of a new document
  KeyMode Keys = KeysModern;
  bool KeysSet = false;  // Keys overrides the stored setting
  bool ReadOnly = false;
  bool Recover = false;  // the document came from its recovery copy (the editor does not read it)
  screen::Clipboard* Clipboard = nullptr;
};

struct mark {
  bool set = false;
  int x = 0;  // display column
  int y = 0;  // line
};

struct fileState {
  std::string name;  // empty for an untitled document
  format fmt;
  std::string dir;   // where the file dialog opens; empty: the current folder
  std::string spec;  // the file dialog's pattern; empty: "*.*"
  FileInfo info;     // size and time when last read or written by this editor
  bool known = false;
  bool absent = false;  // when last noted there was no file at `name`: one that appears is a change
};

struct findState {
  std::string what;
  std::string to;
  bool matchCase = false;
  bool wholeWord = false;
  bool used = false;  // from now on Find Next and Find Previous reuse `what`
};

// Where a search found its text: a line and a code point index in it.
struct matchPos {
  int line = 0;
  int index = 0;
  bool found = false;
};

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
  bool offered = false;  // a copy from an earlier run is pending: no copies are written
  // The copy on disk is one this editor wrote: only such a copy is removed at a normal end, so
  // that a second editor on the same file never deletes the first one's work.
  bool mine = false;
  std::chrono::system_clock::time_point tried{};    // when the last copy failed
  std::chrono::system_clock::time_point checked{};  // when the copy was last seen to be there
};

// What a held left button is dragging.
enum drag : std::uint8_t {
  dragNone = 0,
  dragText = 1,
  dragVThumb = 2,
  dragHThumb = 3,
};

struct helpView;                   // editor/ui/topics.h
struct dialog;                     // editor/ui/dialog.h
struct caret;                      // editor/ui/dialog.h
struct button;                     // editor/ui/dialog.h
enum class answer : std::uint8_t;  // editor/ui/dialog.h
struct menu;                       // editor/ui/menu.h
struct menuItem;                   // editor/ui/menu.h
struct menuAnswer;                 // editor/ui/menu.h
struct copyJob;                    // editor/files/recovery.cpp
struct copyTrail;                  // editor/files/recovery.cpp
struct published;                  // editor/files/lastcopy.cpp

// An action chosen by menuKey; it runs after menuKey returns.
using action = std::function<base::Status()>;

class Editor {
 public:
  // New builds the editor. It never fails: without a screen the theme has no colours, and a
  // failed settings load leaves the defaults.
  static std::unique_ptr<Editor> New(screen::Screen* scr, Files* files, Options opts);

  // ---- Offered to the program shell (run.cpp, files/document.cpp, files/text_in.cpp) -----
  base::Status Open(const std::string& name);
  base::Status Recover(const std::string& name);
  // OpenText makes bytes read from elsewhere (standard input) the document: decoded as a file's,
  // untitled, and modified, as they are kept nowhere else.
  void OpenText(std::string bytes);
  void SetReadOnly();
  base::Status Run();
  bool Modified() const { return dirty; }
  bool Quit() const { return quit; }
  std::string Text() const;
  void SetText(std::string text);

  // ---- For the program shell's termination watcher, any thread (files/lastcopy.cpp) --------
  // Ending says the editor's thread has met the end of input and is on its way out in order.
  bool Ending() const { return ended.load(std::memory_order_acquire); }
  // LastCopy is for a watcher whose editor's thread does not answer (blocked in a file
  // operation): it writes the recovery copy of the document as it stood after the last event that
  // thread handled, when that had changes not saved to a named file. The answer says whether
  // there were such changes and whether the copy was written.
  struct lastCopy {
    bool modified = false;
    std::string name;
    base::Status copied;
  };
  lastCopy LastCopy();

  // ---- Event loop (run.cpp, files/lastcopy.cpp) ---------------------------------------------
  // waitEvent: the next event, or none when a recovery copy fell due before one came.
  base::Result<std::optional<screen::Event>> waitEvent();
  // poll is the one way every loop of the editor reads the next event: it notes the end of input,
  // so that the main loop ends in order whichever loop met it first.
  base::Result<screen::Event> poll();
  // publish keeps the state after the event just handled for LastCopy.
  void publish();
  base::Status handle(const screen::Event& ev);
  // step runs op as the event loop runs one event: a snapshot before, the read-only guard, and an
  // undo step recorded for ev's kind when the document changed. handle is step with dispatch;
  // tests run the operations whose key binding is not what they test through it.
  base::Status step(const screen::Event& ev, const std::function<base::Status()>& op);
  base::Status dispatch(const screen::Event& ev);
  std::optional<action> menuKey(const screen::Event& ev);
  void layout();

  // ---- Text buffer, columns and cursor movement (core/move.cpp) -------------------------
  void move(int x, int y, bool extend);
  void show();
  // fitView lays the window out at the screen's size and brings the cursor back into it, with no
  // more columns scrolled past than that takes.
  void fitView();
  int snap(int row, int col) const;
  int right() const;
  int charLeft() const;                   // the column one character to the left of the cursor
  std::pair<int, int> wordLeft() const;   // (column, line)
  std::pair<int, int> wordRight() const;  // (column, line)
  int firstNonBlank(int row) const;
  void vertical(int dy, bool extend);
  void page(int dir, bool extend);
  void scroll(int dy);
  void scrollSide(int dir);

  // ---- Editing (core/edit.cpp) ----------------------------------------------------------
  void typeRune(char32_t r);
  void insertText(std::u32string_view text);
  Line padTo(int row, int col);
  void enter();
  void splitHere();
  void backspace();
  void del();
  void cutLine();
  void cutToEnd();
  void deleteWordRest();
  void tab();
  // tabChars tells whether Tab types a tab character: in a document indented with tabs
  // (`tabIndent`) and in a makefile. Otherwise it types spaces.
  bool tabChars() const;
  // indentsWithTabs decides from a document's first indented lines whether it is indented with
  // tabs.
  static bool indentsWithTabs(const Buffer& b);
  void indent(int dir);

  // ---- Selection and clipboard (core/selection.cpp, core/clipboard.cpp) -----------------
  bool hasSel() const;
  bool allSel() const;
  bool lineSel() const;
  std::pair<int, int> selLines() const;  // [from, to)
  std::pair<int, int> selCols() const;   // [from, to) display columns on line cy
  void selectAll();
  std::string Selection() const;
  std::pair<std::u32string, bool> selText() const;  // (code points, whole lines)
  void deleteSel();
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  std::pair<std::u32string, bool> pasteText();
  void flushClip();
  static std::string cleanClipboard(std::string_view text);
  // cleanText is cleanClipboard without its limit: line ends become line feeds, and control
  // characters other than the tab are dropped, as is text that is not valid UTF-8.
  static std::string cleanText(std::string_view text);
  // pasted inserts text pasted into the terminal (KeyPaste) at the cursor, in place of a
  // selection, as characters.
  void pasted(std::string_view text);
  void setClip(std::u32string text, bool wholeLines);
  void clipFailed(const base::Error& err);

  // ---- Undo and redo (core/undo.cpp) ----------------------------------------------------
  snapshot takeSnapshot() const;
  void recordUndo(const snapshot& before, const screen::Event& ev);
  void Undo();
  void Redo();
  void restore(const snapshot& s);
  bool canUndo() const { return !undo.undo.empty(); }
  bool canRedo() const { return !undo.redo.empty(); }
  void resetUndo();
  void markClean();
  static undoRun undoKind(const screen::Event& ev);

  // ---- Key bindings (core/keys.cpp, core/alt.cpp) ---------------------------------------
  void editKey(const screen::Event& ev);
  void modernCtrl(char32_t letter, bool shift);
  void ctrlKey(char32_t letter, bool shift);
  void prefixKey(char32_t prefix, const screen::Event& ev);
  void gotoMark(int n);
  screen::Event altLetter(const screen::Event& ev, std::u32string_view hots) const;

  // ---- Find, replace and go to line (core/search.cpp, ui/search_dialogs.cpp) ------------
  void findDialog();
  void repeatFind();
  void findPrevious();
  void replaceDialog();
  void gotoDialog();
  std::string wordAt() const;  // the text to offer as a search text
  bool matchAt(const Line& line, int index, std::u32string_view text) const;
  matchPos search(bool skipHere) const;
  matchPos searchPrev() const;
  void selectMatch(int line, int index);
  bool findNext();
  bool takeWord();
  dialog searchBox(const std::string& title, bool withReplace) const;
  void takeOptions(const dialog& d);
  // changeAll replaces every match as one undo step; stopped tells whether Esc ended it early.
  long changeAll(bool* stopped = nullptr);
  void verify();

  // ---- Window drawing (ui/window.cpp, ui/draw.cpp) --------------------------------------
  // The primitives take screen coordinates and draw within ui.cols x ui.rows (set by layout);
  // cells beyond the terminal are dropped by the screen.
  int put(int x, int y, std::u32string_view text, role r);  // the column after the last cell
  int put(int x, int y, std::string_view utf8, role r);
  void fill(int x, int y, int w, int h, char32_t ch, role r);
  void box(int x, int y, int w, int h, std::string_view title, role frame, role titleRole);
  // divider draws a box's inner rule, ├───┤, w cells wide (nothing when w < 2).
  void divider(int x, int y, int w, role r);
  void shadow(int x, int y, int w, int h);
  void dim(int x, int y);
  char32_t shown(int x, int y) const;  // the document character under a screen cell, or a space
  void draw();
  std::string title() const;
  void drawWindow();
  void drawLine(int i);
  void drawScrollBars();
  void drawRef(std::string_view text, bool withPosition);
  std::string refText() const;
  void placeCursor();
  screen::Cell styled(char32_t ch, role r) const;  // a cell in a role under the current theme
  std::pair<int, int> textAt(int x, int y) const;  // (column, line) under a screen cell
  // The scroll bars' arithmetic, shared with the mouse.
  int hMax() const;
  int hThumb() const;
  int vThumb() const;
  int vTrack() const { return ui.rows - 6; }
  int hTrack() const { return ui.cols - 4; }
  void dimRun(int x0, int x1, int y);  // dim columns x0..x1 of row y
  void setCell(int x, int y, screen::Cell c);
  // What the window shows selected, worked out once per frame: whole lines [from, to), or
  // display columns [lo, hi) of line `row`.
  struct shownSel {
    int from = 0, to = 0;
    int row = -1, lo = 0, hi = 0;
  };
  shownSel selectionShown() const;
  void drawLine(int i, const shownSel& s);

  // ---- Dialogs and message boxes (ui/dialog_run.cpp, ui/dialog.cpp) ---------------------
  // runDialog answers with the answer of the button that ended the dialog, `ok` for Enter without
  // a default button, or `cancel` for Esc and for a terminal error, which it also returns.
  std::pair<answer, base::Status> runDialog(dialog& d);
  // ask runs a dialog until it answers other than `help`, opening its help topic each time.
  answer ask(dialog& d);
  void buttons(dialog& d, const std::vector<button>& row);
  answer msgBox(const std::string& title, const std::vector<std::string>& lines,
                const std::vector<button>& row);
  void errBox(const std::string& text);
  int label(int x, int y, std::string_view text, role normal, role hot);
  std::pair<int, int> origin(const dialog& d) const;  // the dialog's top-left cell
  void drawDialog(const dialog& d);
  caret dialogCursor(const dialog& d) const;
  std::pair<answer, bool> dialogKey(dialog& d, const screen::Event& ev);    // (answer, ended)
  std::pair<answer, bool> dialogMouse(dialog& d, const screen::Event& ev);  // (answer, ended)

  // ---- Menus (ui/menu.cpp) -------------------------------------------------------------
  std::vector<int> menuX(const std::vector<menu>& ms) const;
  std::pair<int, int> menuGeometry(const std::vector<menu>& ms, int index) const;  // (x, w)
  void drawMenuBar(int highlighted, bool hots);  // highlighted: a menu's index, or -1 for none
  void drawMenu(const std::vector<menu>& ms, int index, int highlighted);
  base::Status menuLoop(int first, bool pulled);
  void choose(const menuItem& it);
  std::string keyOf(const menuItem& it) const;
  bool enabled(const menuItem& it) const;
  int menuAt(const std::vector<menu>& ms, int x) const;
  int menuItemAt(const std::vector<menu>& ms, int m, int x, int y) const;
  menuAnswer menuMouse(const std::vector<menu>& ms, int a, int i, bool pulled,
                       const screen::Event& ev) const;

  // ---- The editing screen's mouse (ui/mouse.cpp) ----------------------------------------
  base::Status mouse(const screen::Event& ev);
  bool inText(int x, int y) const;
  void dragTo(int x, int y);
  void pressScrollBar(int x, int y);
  void scrollColumns(int d);

  // ---- File dialog (ui/filedialog.cpp) --------------------------------------------------
  // The chosen path, or empty when the dialog was cancelled or there is no Files object. Only a
  // choice remembers the dialog's folder and pattern in `file`.
  std::string fileDialog(bool open);
  // Path names follow "/" rules when `files` says so (SlashNamer), else the system's rules
  // (editor/files/names.h).
  bool slashNames() const;
  std::string pathDir(std::string_view p) const;
  std::string pathBase(std::string_view p) const;
  std::string pathJoin(std::string_view a, std::string_view b) const;
  std::string pathClean(std::string_view p) const;
  bool pathIsAbs(std::string_view p) const;

  // ---- Help (ui/help.cpp) ---------------------------------------------------------------
  // helpFor runs the help viewer on a topic, or on a label that names one ("Save &As..."), until
  // it is closed; an unknown name shows "Getting Started".
  void helpFor(const std::string& topic);
  void drawHelp(const helpView& v);
  void helpGettingStarted();
  void helpKeyboard();
  void helpKeyCodes();
  void cmdAbout();

  // ---- Options and settings (ui/settings.cpp) -------------------------------------------
  void loadSettings();
  void saveSettings();
  void applySettings();
  void displayDialog();
  void keysDialog();
  dialog displayBox();  // the Display dialog, filled from the settings
  dialog keysBox();     // the Keys dialog, filled from the settings

  // ---- Document commands (files/document.cpp) -------------------------------------------
  void cmdNew();
  void cmdOpen();
  void cmdSave();
  void cmdSaveAs();
  void cmdExit();
  void cmdPrint();
  void newFile();
  bool saveAs();
  bool saveTo(const std::string& path);
  bool askSave();
  void noteStat(const std::string& path);
  bool changedOnDisk(const std::string& path);
  bool exists(const std::string& path);  // something is at the path, readable or not
  // The format of a new document: UTF-8, no mark, the line ending of opts.CRLF, a final newline.
  format newFormat() const;
  // The bytes a save would write now: the text encoded with file.fmt.
  std::string saveBytes() const;
  // writeDocument writes the document to path as a save does: streamed from its lines where
  // `files` can take a stream, else as one block of bytes.
  base::Status writeDocument(const std::string& path);
  // readShown reads a file to open it, showing the progress of a large one; Esc stops the read,
  // which then fails with `stopped` set.
  base::Result<std::string> readShown(const std::string& path, bool& stopped);
  // loadCopyShown loads the document's recovery copy, showing the progress of a large one.
  base::Result<std::string> loadCopyShown(RecoveryStore& store);
  // shownName: a path's last element in capitals, as the window's title and progress show it.
  std::string shownName(const std::string& path) const;
  // askEncoding: before a save in code page 437, when some characters cannot be written in it,
  // asks whether to save as UTF-8 instead. False when the save is cancelled.
  bool askEncoding();

  // ---- Recovery of unsaved changes (files/recovery.cpp) ---------------------------------
  RecoveryStore* recoveryStore() const;
  // force: now, whatever the time since the last copy, on this thread (the loop's end). due: the
  // interval has passed (the loop's wait for input ran out), though no event came.
  void saveRecovery(bool force, bool due = false);
  // copyWait: how long the event loop may wait for input before a copy falls due; none when no
  // copy is waiting to be written.
  std::optional<std::chrono::milliseconds> copyWait() const;
  bool copyPending() const;
  // ChangesKept: whether the last recovery copy holds the document as it is; the error says why
  // not. The program shell tells the user from it whether /RECOVER can get the changes back.
  base::Status ChangesKept() const;
  void removeRecovery(const std::string& path);
  // removeOwnRecovery removes the document's copy only when this editor wrote it: another
  // editor's copy of the same file is its unsaved work.
  void removeOwnRecovery();
  void checkRecovery();
  void offerRecovery();
  base::Status loadRecovery();
  void copyFailed(const base::Error& err);
  // collectCopy takes in the outcome of a copy written in the background once it is done, or at
  // once, waiting for it, when wait is set.
  void collectCopy(bool wait);

  // ---- Fields, in their declared order --------------------------------------------------
  screen::Screen* scr = nullptr;
  Files* files = nullptr;
  Options opts;
  std::shared_ptr<Buffer> buf;
  int cx = 0;
  int cy = 0;
  int want = 0;
  int top = 0;
  int left = 0;
  int winW = 78;
  int winH = 21;
  bool sel = false;
  int ax = 0, ay = 0;
  bool over = false;
  std::u32string clip;
  bool clipLine = false;
  bool dirty = false;
  std::array<mark, 4> marks{};
  char32_t prefix = 0;  // 0, 'k', 'q' or 'p'
  int tabStop = 8;
  bool tabIndent = false;  // the document is indented with tab characters (set by SetText)
  bool quit = false;
  editor::ui ui;
  fileState file;
  findState find;
  editor::settings settings;
  undoState undo;
  bool all = false;
  bool undone = false;
  recoveryState rec;
  std::optional<base::Error> copyError;  // why the last copy could not be written
  std::atomic<bool> ended{false};        // the screen's input has ended
  std::shared_ptr<published> handled;    // guarded by handledMu
  std::mutex handledMu;
  // A copy of a large document being written on a thread of its own; destroying it waits for it.
  std::shared_ptr<copyJob> copying;
  // Runs on the editor's thread just before it waits for a copy still being written: a test's
  // store lets the copy end here, so the copy cannot end before the wait, nor after it.
  std::function<void()> beforeCopyWait;
  // What the last copy of a large document holds, when it went to a journal; see recovery.cpp.
  std::shared_ptr<const copyTrail> trail;
  bool clipOut = false;
  bool clipWarned = false;
  editor::drag drag = dragNone;
  // Long work: how it shows its progress, and the events read while it ran (Esc aside), which
  // poll hands out before reading the screen again.
  pacing pace;
  std::deque<screen::Event> held;
};

// editPalette builds the palette from the user's text and background colours.
palette editPalette(screen::Color text, screen::Color back);
// glyph: how a control character is shown in the window, the PC's picture for that byte; other
// code points are returned as they are.
char32_t glyph(char32_t r);

}  // namespace editor
