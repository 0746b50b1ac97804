// The words of the fixed help topics. Each text ends with its links, four spaces in and four
// apart, after a blank line (the File menu's paragraph on encodings comes after its links). Lines
// are kept to 71 code points so that every topic reads whole in an 80-column window, and nothing
// but a link stands between angle brackets: the viewer takes any such text for a link.
#include "editor/ui/topics.h"

namespace editor {

namespace {

// Holds the help texts as a constant table of title and body pairs, which helpTopics hands out as
// a read-only view. Links join the topics by title: <Save As> in the File menu's text repeats the
// title "Save As", so a renamed topic needs its links changed too. "Display" and "Keys" must also
// stay equal to the titles of displayPage and keysPage, since a settings dialog's title is its
// help topic. The bodies are raw strings: line breaks, indents and backslashes count as typed, so
// \d stays two characters, and a closing parenthesis directly before a double quote ends the text.
constexpr helpTopic topics[] = {
    {"Getting Started", R"(Scribbly is a text editor, made to work as the Kestrel Editor did.

Type to insert text. The cursor keys move; held with Shift they
select. Ctrl+X cuts, Ctrl+C copies, Ctrl+V pastes, Ctrl+Z undoes
(with the modern keys; Options, Keys chooses the WordStar keys).

The menus are on the top line. Alt lights up their letters, then a
letter opens a menu. Without an Alt key, press Esc (or F10) instead.
Alt and a letter opens a menu at once; on a Mac, Option and the
letter does too once the bar is lit.

In a dialog, Tab moves from item to item, Alt and a letter goes to
an item, Enter chooses OK and Esc cancels. F1 shows help on it.

The line and the column of the cursor are at the bottom right (OVR:
typing overstrikes). The mouse clicks, drags to select and scrolls.

    <Keyboard>       the keys
    <File menu>      opening and saving files
    <Search menu>    finding and changing text
    <Terminals>      keys, pastes and the clipboard in some terminals)"},

    {"File menu", R"(The File menu starts a new file, opens, saves and prints files, and
leaves the editor.

    <New>    <Open>    <Save>    <Save As>    <Print>    <Exit>

Files are read as UTF-8, or as code page 437 (CP437 on the status
line) when they are not UTF-8 at all, and saved as they were read: a
stray byte in UTF-8 (shown as �) and each line's own line end stay.)"},

    {"Edit menu", R"(The Edit menu takes back changes, works with the selected text and
the Clipboard, and moves to a line by its number.

    <Undo>    <Redo>    <Cut>    <Copy>    <Paste>    <Clear>
    <Select All>    <Go To Line>)"},

    {"Search menu", R"(The Search menu finds text and replaces it.

    <Find>    <Find Next>    <Find Previous>    <Replace>)"},

    {"Options menu", R"(The Options menu sets how the editor looks and which keys it
answers to.

    <Display>    <Keys>)"},

    {"Help menu", R"(The Help menu shows help. F1 shows it too, on whatever is in front
of you: a menu, a dialog or the text.

    <Getting Started>    <Keyboard>    <Key Codes>    <About>)"},

    {"New", R"(New starts an untitled file. When the file in the editor has changes
that are not saved, you are asked first whether to save them.

    <File menu>)"},

    {"Open", R"(Open loads a file into the editor.

Type the file's name in File Name, or pick it in Files. To go to
another folder, type its name in File Name or pick it in Dirs/Drives.
A pattern such as *.TXT in File Name lists only the files it fits.
A name typed as ~/notes.txt is in your home folder, and ~ann/notes.txt
in ann's.

    <File menu>)"},

    {"Save", R"(Save writes the file, and the * after its name in the title, which
marks changes not saved, goes. An untitled file is named first, as
with Save As.

The file is written beside the old one and then put in its place, so
a save that fails loses nothing. A file that a new one could not
replace as it was (another user's, one with hard links, a mount
point) is written over in place, after a copy of its old text is
kept: a write that fails part-way puts the old text back. If another
program changed the file since it was loaded, you are asked first.

Changes not saved when the terminal closes are kept: the command
"edit /RECOVER file" brings them back.

    <File menu>)"},

    {"Save As", R"(Save As writes the file under a new name, which it keeps from then
on. If a file of that name exists, you are asked first. A name typed
as ~/notes.txt is in your home folder.

    <File menu>)"},

    {"Print", R"(Print sends the selected text, or the whole file when nothing is
selected, to the computer's printer.

    <File menu>)"},

    {"Exit", R"(Exit leaves the editor. When the file has changes that are not saved,
you are asked first whether to save them.

    <File menu>)"},

    {"Cut", R"(Cut moves the selected text to the Clipboard. The Clipboard is the
computer's own: other programs can paste what you cut. Where they
can't, Clipboard says what to install.

Keys: Shift+Del, and Ctrl+X with the modern keys.

    <Edit menu>    <Clipboard>)"},

    {"Copy", R"(Copy copies the selected text to the Clipboard. Where other programs
can't paste it, Clipboard says what to install.

Keys: Ctrl+Ins, and Ctrl+C with the modern keys.

    <Edit menu>    <Clipboard>)"},

    {"Paste", R"(Paste puts the text of the Clipboard at the cursor, in place of the
selected text if there is any. Text copied by another program can be
pasted too. Whole lines, cut or copied as lines, go in above the line
of the cursor.

Keys: Shift+Ins, and Ctrl+V with the modern keys.

    <Edit menu>)"},

    {"Clear", R"(Clear (Del) erases the selected text. The Clipboard keeps what it
had.

    <Edit menu>)"},

    {"Find", R"(Find looks for the text you type, from the cursor to the end of the
file and on round from its start, and selects what it finds. Up and
Down in the field bring back the last 20 texts of this session.

Match Upper/Lowercase finds the text only with the same capitals.
Whole Word finds it only as a word of its own.
Regular expression takes the text as a pattern, written as in Perl:
. any character, \d a digit, \w a letter, digit or _, [a-z] one of
a set, a* any number of a, ^ and $ the start and end of the line,
(...) a group. A pattern in error says where; a search that runs
long shows how far it got, and Esc stops it.

    <Search menu>    <Replace>)"},

    {"Find Next", R"(Find Next (F3) finds the text of the last Find or Replace again.
Before any, it looks for the word at the cursor.

    <Search menu>)"},

    {"Find Previous", R"(Find Previous (Shift+F3) does the same, looking back from the
cursor and on round from the end of the file.

    <Search menu>)"},

    {"Undo", R"(Undo takes back the last change; a run of typing is one change.
Undo again to take back the changes before it.

Keys: Alt+Backspace, and Ctrl+Z with the modern keys.

    <Edit menu>)"},

    {"Redo", R"(Redo puts back what Undo took. Once you make a new change, what
Undo took cannot be put back.

Keys: Shift+Alt+Backspace, and Ctrl+Y with the modern keys.

    <Edit menu>)"},

    {"Select All", R"(Select All selects the whole file.

Keys: Ctrl+A with the modern keys.

    <Edit menu>)"},

    {"Go To Line", R"(Go To Line moves the cursor to the start of the line whose number
you type, or to a column of it typed after a colon or a comma: 120:5
is column 5 of line 120. A line past the end is the last line, and a
column past the end of the line is its end.

Keys: Ctrl+G with the modern keys.

    <Edit menu>)"},

    {"Keys", R"(Keys chooses the shortcut keys.

The modern keys are those of most programs: Ctrl+N, Ctrl+O, Ctrl+S,
Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+F. The WordStar keys are those
of the Kestrel Editor: Ctrl+Q,F finds, Ctrl+Y cuts a line.

The choice is kept for next time.

    <Options menu>    <Keyboard>)"},

    {"Replace", R"(Replace finds text and puts other text in its place.

Find and Verify shows each match and asks whether to Replace it,
Skip it or Cancel. Replace All replaces every match at once and says
how many it replaced; Undo takes them all back.

With Regular expression, \1 to \9 in Replace With stand for what the
pattern's groups matched, \0 for the whole match, and \\ for one
backslash. Both fields bring back their last 20 texts with Up and
Down.

    <Search menu>    <Find>)"},

    {"Display", R"(Display sets the colours of the text, whether the scroll bars show,
how far Tab goes, and whether long lines wrap. The settings are kept
for next time.

Wrap long lines shows a line wider than the window on the rows below
it, broken after the last space that fits, else at the window's edge.
Up and Down then go by rows, PgUp and PgDn by a window of rows, and
Home and End to the start and end of the row, at a second press to
those of the line. Nothing scrolls sideways.

On a terminal without colour the colours make no difference.

    <Options menu>)"},

    {"About", R"(About shows the version of Scribbly.

    <Help menu>)"},

    {"Terminals", R"(Each terminal keeps some keys for itself and has its own ways with
Alt, pastes and the clipboard. The topics below say what to do.

Ctrl+Shift+S, Ctrl+H and their like reach the editor only from
terminals that speak the kitty keyboard protocol or xterm's
modifyOtherKeys: xterm, kitty, foot, WezTerm, ghostty, recent
alacritty, iTerm2, and tmux with extended-keys on. Other terminals
send Ctrl+Shift+S as Ctrl+S and Ctrl+H as Backspace; there the menus
and the Keyboard topic offer Ctrl+K,S for Save As and Ctrl+R for
Replace instead.

    <Terminal keys>    <Alt and pastes>    <Clipboard>
    <Keyboard>    <Key Codes>)"},

    {"Terminal keys", R"(kitty keeps Ctrl+Shift+S, Ctrl+Shift+Z and Shift+Ctrl with Left,
Right, Home or End for itself. Use Ctrl+K,S for Save As and Ctrl+Y
for Redo, or give a key to the editor with a line such as
"map ctrl+shift+s no_op" in kitty.conf.

GNOME Terminal, xfce4-terminal and lxterminal (the VTE terminals) keep
F1, F10 and Alt+F, Alt+E, Alt+H for their own menus. Press Esc to
open the editor's menus (Esc, then H, for its help); the terminal's
preferences can turn its own shortcuts off.

Most terminals (xterm, urxvt, mlterm, alacritty, the VTE ones) scroll
their own window back with Shift+PgUp and Shift+PgDn, so these keys
never reach the editor: select with Shift and the other cursor keys,
or with the mouse.

    <Terminals>)"},

    {"Alt and pastes", R"(Where Alt types accented letters (Alt+X types ø, Alt+F types æ), the
terminal sets the eighth bit for Alt instead of sending Esc before
the key, and Alt opens no menu. In xterm, turn on "Meta Sends Escape"
in the menu that Ctrl and a left click opens, or set the resource
XTerm*metaSendsEscape: true. In mlterm, set mod_meta_mode = esc in
~/.mlterm/main.

urxvt asks before it pastes more than one line. To paste at once,
turn its confirm-paste extension off with the resource
URxvt.perl-ext-common: default,-confirm-paste

    <Terminals>)"},

    {"Clipboard", R"(Cut and Copy put the text on the computer's clipboard through xclip
or xsel on X11, or through wl-clipboard on Wayland: install one of
them. Without them the editor hands the text to the terminal, as
OSC 52, which many terminals ignore as they come (xterm, urxvt, st,
mlterm, the VTE ones); then only the editor's own Clipboard has it,
and other programs cannot paste it.

    <Cut>    <Copy>    <Paste>    <Terminals>)"},

    {"Recovery", R"(While a file has changes that are not saved, a copy of them is kept,
written within a second of each change, so that a closed terminal or
a crash loses nothing. An untitled file has a copy too.

Opening a file that has such a copy asks whether to recover the
changes, and says when the copy was written. Yes puts them in the
editor: check them, then Save writes them. No deletes the copy.
Cancel keeps it for the next time, and what you change now is kept
in a copy of its own. When another editor has the file open, you are
told so; its changes and yours are kept apart. A damaged copy is
never written over: you are told where it is kept.

"edit /RECOVER" lists the copies, "edit /RECOVER file" opens a file
with its newest copy, and "edit /RECOVER id" takes the copy of that
id (an untitled file's, or one of several of a file).

The copies are in ~/.local/state/scribbly/recovery ($XDG_STATE_HOME
in place of ~/.local/state when set); on Windows in %LOCALAPPDATA%.

    <Save>    <File menu>)"},
};

}  // namespace

// The table has internal linkage, so this function is how code outside this source file reaches
// it. The caller gets the topics in the order written above, and the const element type keeps it
// from changing them through the view.
std::span<const helpTopic> helpTopics() {
  // The array converts to a span that takes its length from the array's type, so a topic added to
  // the table is included with no count to update. No text is copied: the span points into the
  // table itself, which has static storage duration, so the view stays valid after the return and
  // for the rest of the run. Were the table made a local variable of automatic storage here, the
  // returned span would dangle.
  return topics;
}

}  // namespace editor
