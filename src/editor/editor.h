// The Editor is the one object the program shell talks to. It holds a Document (core/document.h:
// the lines, the undo history, the file and its format, the recovery state) and a View of it
// (core/view.h: the cursor, the selection, the scroll, the bookmarks), and around them the
// interface state: menus, dialogs, settings, the clipboard and the find state.
//
// Its members are implemented one concern per file: what it does under commands/ (editing, the
// clipboard, the keys, search, the document commands, recovery), how it looks and asks under ui/
// (drawing, dialogs, menus, the mouse, help, settings). The layers below it, core/ and files/,
// know nothing of it; doc/architecture.md traces a key press through all of them.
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
#include "editor/commands/keys.h"
#include "editor/core/buffer.h"
#include "editor/core/document.h"
#include "editor/core/prompter.h"
#include "editor/core/search.h"
#include "editor/core/view.h"
#include "editor/files/fileformat.h"
#include "editor/files/files.h"
#include "editor/host.h"
#include "editor/progress.h"
#include "editor/ui/frame.h"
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

// What a held left button is dragging.
enum drag : std::uint8_t {
  dragNone = 0,
  dragText = 1,
  dragVThumb = 2,
  dragHThumb = 3,
  dragWords = 4,  // a selection made by a double click, extended word by word
  dragLines = 5,  // a selection made by a triple click, extended line by line
};

// Presses of the left button on one cell, each soon after the one before, make a double click
// (a word) and a triple click (a line). Tests set a clock of their own, as for `pacing`.
struct clicks {
  using clock = std::chrono::steady_clock;
  std::function<clock::time_point()> now = [] { return clock::now(); };
  std::chrono::milliseconds within{500};
  clock::time_point at{};
  int x = -1, y = -1;
  int count = 0;  // presses in the run so far; 0 after anything that ends it
  // What the double or triple click selected, for a drag to extend: display columns [from, to)
  // of line `line`.
  int from = 0, to = 0, line = 0;
};

struct helpView;    // editor/ui/topics.h
struct dialog;      // editor/ui/dialog.h
struct caret;       // editor/ui/dialog.h
struct button;      // editor/ui/dialog.h
struct menu;        // editor/ui/menu.h
struct menuItem;    // editor/ui/menu.h
struct menuAnswer;  // editor/ui/menu.h
struct published;   // editor/commands/lastcopy.cpp

// A copy of another session's for the document just opened, to be offered (commands/recovery.cpp).
struct pendingCopy {
  copyInfo info;
  std::uint64_t unread = 0;  // changes that damage keeps out of it
  std::string damage;        // what is wrong with it, when unread is above 0
};
struct recoveryOffer {
  std::vector<pendingCopy> pending;             // newest first
  std::vector<copyInfo> others;                 // of other editors that still run
  std::vector<std::vector<std::string>> notes;  // damaged copies set aside, to be told of
  std::optional<base::Error> unlisted;          // why the copies could not be looked at
};

// An action chosen by menuKey; it runs after menuKey returns.
using action = std::function<base::Status()>;

class Editor : public Prompter {
 public:
  // New builds the editor. It never fails: without a screen the theme has no colours, and a
  // failed settings load leaves the defaults.
  static std::unique_ptr<Editor> New(screen::Screen* scr, Files* files, Options opts);

  // ---- Offered to the program shell (run.cpp, commands/document.cpp, commands/text_in.cpp)
  base::Status Open(const std::string& name);
  // Recover opens a file with the newest copy of its unsaved changes, or takes the copy of that
  // id (as /RECOVER lists them: an untitled document's, or one of several of a file).
  base::Status Recover(const std::string& name);
  // RecoverArg is what Recover takes to get the document's changes back: its path, or the id of
  // an untitled document's copy; empty when its changes have no copy.
  std::string RecoverArg() const;
  // OpenText makes bytes read from elsewhere (standard input) the document: decoded as a file's,
  // untitled, and modified, as they are kept nowhere else.
  void OpenText(std::string bytes);
  void SetReadOnly();
  base::Status Run();
  bool Modified() const { return doc.modified(); }
  bool Quit() const { return quit; }
  // The document as raw UTF-8 (base/utf8.h): lines joined by LF, a stray byte as itself.
  std::string Text() const;
  void SetText(std::string text);

  // ---- For the program shell's termination watcher, any thread (commands/lastcopy.cpp) -----
  // Ending says the editor's thread has met the end of input and is on its way out in order.
  bool Ending() const { return ended.load(std::memory_order_acquire); }
  // LastCopy is for a watcher whose editor's thread does not answer (blocked in a file
  // operation): it writes the recovery copy of the document as it stood after the last event that
  // thread handled, when that had changes not saved to a named file. The answer says whether
  // there were such changes and whether the copy was written.
  struct lastCopy {
    bool modified = false;
    std::string name;  // RecoverArg
    base::Status copied;
  };
  lastCopy LastCopy();

  // ---- Event loop (run.cpp, commands/lastcopy.cpp) ------------------------------------------
  // waitEvent: the next event, or none when a recovery copy fell due before one came.
  base::Result<std::optional<screen::Event>> waitEvent();
  // poll is the one way every loop of the editor reads the next event: it notes the end of input,
  // so that the main loop ends in order whichever loop met it first.
  base::Result<screen::Event> poll();
  // waiting: an event already there (held, or queued by the screen) without waiting for one;
  // none when nothing is, and also at an end or an error, which the next wait meets.
  std::optional<screen::Event> waiting();
  // publish keeps the state after the event just handled for LastCopy; publishChanges does so
  // only when that state differs from the one kept last.
  void publish();
  void publishChanges();
  base::Status handle(const screen::Event& ev);
  // step runs op as the event loop runs one event: a snapshot before, the read-only guard, and an
  // undo step recorded for ev's kind when the document changed. handle is step with dispatch;
  // tests run the operations whose key binding is not what they test through it.
  base::Status step(const screen::Event& ev, const std::function<base::Status()>& op);
  base::Status dispatch(const screen::Event& ev);
  std::optional<action> menuKey(const screen::Event& ev);
  void layout();

  // ---- The window's size (run.cpp; core/view.cpp moves the cursor within it) -----------
  // fitView lays the window out at the screen's size and brings the cursor back into it, with no
  // more columns scrolled past than that takes.
  void fitView();

  // ---- Editing (commands/edit.cpp) ------------------------------------------------------
  void typeRune(char32_t r);
  void insertText(std::u32string_view text);
  Line padTo(int row, int col);
  void keepOutsideCharacters();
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
  void indent(int dir);

  // ---- Selection and clipboard (commands/selection.cpp, commands/clipboard.cpp) ---------
  // The selected text as strict UTF-8, for a printer: a stray byte is U+FFFD.
  std::string Selection() const;
  void deleteSel();
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  std::pair<std::u32string, bool> pasteText();
  void flushClip();
  static std::string cleanClipboard(std::string_view text);
  // cleanText is cleanClipboard without its limit: line ends become line feeds, and control
  // characters other than the tab are dropped (C0, DEL and C1); every other character stays, and
  // a byte that is not valid UTF-8 becomes U+FFFD.
  static std::string cleanText(std::string_view text);
  // pasted inserts text pasted into the terminal (KeyPaste) at the cursor, in place of a
  // selection, as characters.
  void pasted(std::string_view text);
  void setClip(std::u32string text, bool wholeLines);
  void clipFailed(const base::Error& err);

  // ---- Undo and redo (commands/undo.cpp; the history is the document's) ----------------
  void recordUndo(const snapshot& before, const screen::Event& ev);
  void Undo();
  void Redo();
  static undoRun undoKind(const screen::Event& ev);

  // ---- Key bindings (commands/keys.cpp, commands/key_schemes.cpp, commands/alt.cpp) -----
  void editKey(const screen::Event& ev);
  void modernCtrl(char32_t letter, bool shift);
  void ctrlKey(char32_t letter, bool shift);
  void prefixKey(char32_t prefix, const screen::Event& ev);
  void gotoMark(int n);
  screen::Event altLetter(const screen::Event& ev, std::u32string_view hots) const;
  // keyLetter: a character typed on a key whose layout puts it there in place of a Latin letter
  // (Event::Letter) is that letter when it is one of the hot letters and the character is not.
  screen::Event keyLetter(const screen::Event& ev, std::u32string_view hots) const;

  // ---- Find, replace and go to line (commands/search.cpp, ui/search_dialogs.cpp) --------
  void findDialog();
  void repeatFind();
  void findPrevious();
  void replaceDialog();
  void gotoDialog();
  bool findNext();
  bool takeWord();
  dialog searchBox(const std::string& title, bool withReplace) const;
  void takeOptions(const dialog& d);
  // changeAll replaces every match as one undo step; stopped tells whether Esc ended it early.
  // An error (a pattern's) changes nothing.
  base::Result<long> changeAll(bool* stopped = nullptr);
  // searchError shows the error of a search or of its pattern.
  void searchError(const base::Error& e);
  // checkedOptions is takeOptions for a dialog whose values are sound: false, with the error
  // shown and the field's caret put where it lies, for a pattern that is not.
  bool checkedOptions(dialog& d);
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
  // The document character under a screen cell, or a space, as a cell holds it.
  std::int32_t shown(int x, int y) const;
  void draw();
  std::string title() const;
  // drawWindow and placeCursor lay the window's rows out unless handed them (when lines wrap).
  void drawWindow(const std::vector<View::screenRow>* rows = nullptr);
  void drawLine(int i);
  void drawScrollBars();
  void drawRef(std::string_view text, bool withPosition);
  std::string refText() const;
  void placeCursor(const std::vector<View::screenRow>* rows = nullptr);
  // refPosition appends the status line's end: the marks of code page 437 and of overtype where
  // they fit, and the cursor's line and column.
  void refPosition(std::u32string& ref) const;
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
  // forgetScreen: what the screen holds is unknown from now on; setCell passes every cell until
  // it has set it again. screenTook does so when the event taken blanked the screen's grid.
  void forgetScreen();
  void screenTook(const screen::Event& ev) {
    if (ev.Resize) forgetScreen();
  }
  // What the window shows selected, worked out once per frame: whole lines [from, to), or
  // display columns [lo, hi) of line `row`.
  struct shownSel {
    int from = 0, to = 0;
    int row = -1, lo = 0, hi = 0;
    std::pair<int, int> of(int line) const;  // the selected columns [lo, hi) of a line
  };
  shownSel selectionShown() const;
  // drawTextRows draws the window's rows when lines do not wrap, each only when what it shows
  // changed since the last frame.
  void drawTextRows(const shownSel& s);
  void drawLine(int i, const shownSel& s);
  // When lines wrap: window row i shows row r, or nothing below the document's end.
  void drawRow(int i, const View::screenRow* r, const shownSel& s);
  // What drawSpan draws of a line: its characters from index `from` (at column `start`) up to
  // index `to`, in the window's columns from `left` on. `gap`, when not -1, is where a wrapped
  // row ends that another follows: the blank columns from there are the break.
  struct span {
    std::size_t from = 0;
    int start = 0, left = 0;
    std::size_t to = 0;
    int gap = -1;
  };
  void drawSpan(int y, const Line& line, const span& at, std::pair<int, int> sel);
  // When lines wrap: the row that screen row y shows, or that lies as far above or below the
  // window; the first or last row there is at the document's ends.
  View::screenRow rowAt(int y) const;
  // Whether screen row y of the window shows a line (not the blank below the document's end).
  bool onText(int y) const;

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
  // The commands' questions and messages, as message boxes.
  answer ask(const std::vector<std::string>& lines, choices offered) override;
  void tell(const std::string& text) override;
  int label(int x, int y, std::string_view text, role normal, role hot);
  std::pair<int, int> origin(const dialog& d) const;  // the dialog's top-left cell
  void drawDialog(const dialog& d);
  caret dialogCursor(const dialog& d) const;
  std::pair<answer, bool> dialogKey(dialog& d, const screen::Event& ev);    // (answer, ended)
  std::pair<answer, bool> dialogMouse(dialog& d, const screen::Event& ev);  // (answer, ended)
  // middleInField pastes the X primary selection into the text field a middle click pressed.
  void middleInField(dialog& d, const screen::Event& ev);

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
  // pressText places the cursor for a press in the text area; the press's place in a run of
  // clicks chooses between a position, a word and a line.
  void pressText(int x, int y, bool shift);
  // unitAt: the display columns [from, to) of what a double click takes at a column of a line:
  // a word, a run of blanks, or one other character; {col, col} beyond the line's end.
  std::pair<int, int> unitAt(int line, int col) const;
  // selectLines selects the lines from the triple-clicked line `anchor` to the line `target`
  // under the pointer, either side of it.
  void selectLines(int anchor, int target);
  // pastePrimary inserts the X primary selection where a middle click pressed the text.
  void pastePrimary(int x, int y);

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

  // ---- Document commands (commands/document.cpp; Print in ui/print.cpp) -----------------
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
  // `files` can take a stream, else as one block of bytes. notes hears what the save could not
  // keep of the file, from a writer that tells.
  base::Status writeDocument(const std::string& path, saveNotes& notes);
  // fileError is the message of an error about the file at path: lead ("Can't save "), the path
  // and the reason, shortened to fit a message box on the screen.
  std::string fileError(std::string_view lead, const std::string& path,
                        const base::Error& err) const;
  // readShown reads a file to open it, showing the progress of a large one; Esc stops the read,
  // which then fails with `stopped` set.
  base::Result<std::string> readShown(const std::string& path, bool& stopped);
  // shownName: a path's last element in capitals, as the window's title and progress show it.
  std::string shownName(const std::string& path) const;
  // askEncoding: before a save in code page 437, when some characters cannot be written in it,
  // asks whether to save as UTF-8 instead. False when the save is cancelled.
  bool askEncoding();

  // ---- Recovery of unsaved changes (commands/recovery.cpp) -------------------------------
  RecoveryStore* recoveryStore() const;
  // copyName: the name the document's copies are kept under: its path, or for an untitled
  // document a name the store gives; empty when no copy is kept.
  std::string copyName();
  // noteFileText notes that the lines are what the document's file holds (just read or saved).
  void noteFileText();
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
  // recoveryBox asks (question) or tells about recovery copies; Help and F1 show the Recovery
  // topic (ui/recovery_box.cpp).
  answer recoveryBox(const std::vector<std::string>& lines, bool question);
  base::Status loadRecovery();
  // recoverPending takes the pending copy of that id, or the newest (id empty).
  base::Status recoverPending(const std::string& id);
  // takeCopy makes a pending copy's text the document's.
  base::Status takeCopy(const pendingCopy& c);
  // startCopy writes the copy (a base, for a journal, or a whole one) on a thread of its own;
  // false when there is no thread to be had.
  bool startCopy(bool base);
  void copied(std::uint64_t state, std::chrono::system_clock::time_point when);
  void copyFailed(const base::Error& err);
  // collectCopy takes in the outcome of a copy written in the background once it is done, or at
  // once, waiting for it, when wait is set.
  void collectCopy(bool wait);

  // ---- Fields, in their declared order --------------------------------------------------
  screen::Screen* scr = nullptr;
  screen::TimedScreen* timed = nullptr;  // scr, where its wait can end after a while; set by Run
  screen::CellsScreen* cellsScreen = nullptr;  // scr, where it takes a row's cells at once
  Files* files = nullptr;
  Options opts;
  // The document being edited and the view of it.
  Document doc;
  View view;
  bool over = false;
  std::u32string clip;
  bool clipLine = false;
  char32_t prefix = 0;  // 0, 'k', 'q' or 'p'
  bool quit = false;
  editor::ui ui;
  shownCells onScreen;            // what the screen holds, as setCell gave it
  std::vector<textRow> textRows;  // what each row of the window was drawn from
  chromeDrawn chrome;             // what the rest of the editing screen was drawn from
  findState find;
  editor::settings settings;
  bool undone = false;
  std::atomic<bool> ended{false};      // the screen's input has ended
  std::shared_ptr<published> handled;  // guarded by handledMu
  std::mutex handledMu;
  // Runs on the editor's thread just before it waits for a copy still being written: a test's
  // store lets the copy end here, so the copy cannot end before the wait, nor after it.
  std::function<void()> beforeCopyWait;
  bool clipOut = false;
  bool clipWarned = false;
  // That copies reach only the editor's own clipboard has been said; it is said once.
  bool clipLocalTold = false;
  editor::drag drag = dragNone;
  clicks clicked;
  // Long work: how it shows its progress, and the events read while it ran (Esc aside), which
  // poll hands out before reading the screen again.
  pacing pace;
  std::deque<screen::Event> held;
  // What checkRecovery found for offerRecovery to ask and tell.
  recoveryOffer offer;
};

// editPalette builds the palette from the user's text and background colours.
palette editPalette(screen::Color text, screen::Color back);
// glyph: how a control character is shown in the window, the PC's picture for that byte; other
// code points are returned as they are.
char32_t glyph(char32_t r);

}  // namespace editor
