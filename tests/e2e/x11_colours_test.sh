# The colours as real terminals show them, read from the window's pixels: the hot letters of the
# menu bar and of a pulled-down menu, and the document's text, must stand out from their
# background with each terminal's own palette, whether the editor draws with 16 colours, 256 or
# direct colour. Text needs a contrast of 3:1. Hot letters need 2:1: the classic look, bright white
# on #AAAAAA, has 2.3:1, while the palettes that hid them gave 1.26:1 (white on xterm's #E5E5E5).
. "$(dirname "$0")/x11_lib.sh"
x11_server

# Cells as ROW,COL. Esc shows the bar's hot letters ("  File  Edit  Search  Options ... Help", File
# highlighted); Down then pulls File down (New highlighted, then Open, Save, Save As, Print, Exit).
bar_hot=(0,2 0,8 0,14 0,22 0,74)
bar_plain=(0,3 0,9 0,15 0,23 0,75)
menu_hot=(2,3 3,3 4,3 5,8 7,3 9,4)
text=(2,1 2,2 2,3 2,4 2,5)

# readable MIN CELL...: every one of those cells has a contrast of at least MIN:1.
readable() { $X11_HELPER "$X11_GEOM" readable "$@" >/dev/null; }

# check WHAT MIN CELL...: waits until the cells are readable (the screen may still be drawing) and
# reports their contrast when they never are.
check() {
  local what=$1 how=${X11_ENV:-as the terminal sets TERM}
  shift
  x11_until 3 "$what: not readable ($how)" readable "$@" ||
    $X11_HELPER "$X11_GEOM" readable "$@" | sed 's/^/    /' >&2
}

printf 'alpha\n' >"$WORK/notes.txt"
# Each terminal as it comes: xterm and kitty read back a direct colour, so they get the classic
# colours as such; urxvt and st do not, and their TERM says 256 colours, the nearest of which they
# get. With TERM=rxvt-unicode, urxvt is a terminal of 16 colours whose colour 7 is near white.
cases=($(x11_terminals) "urxvt TERM=rxvt-unicode")
for term_env in "${cases[@]}"; do
  term=${term_env%% *}
  X11_ENV=""
  [ "$term" = "$term_env" ] || X11_ENV=${term_env#* }
  x11_edit "$term" notes.txt || continue
  check "the document's text" 3 "${text[@]}"
  before=$(x11_cell 0 2)
  x11_keys Escape
  x11_until 3 "Esc did not show the hot letters" x11_changed 0 2 "$before"
  check "the menu bar's hot letters" 2 "${bar_hot[@]}"
  check "the menu bar's other letters" 3 "${bar_plain[@]}"
  x11_keys Down
  x11_until 3 "Down did not pull the File menu down" x11_covered 9 4
  check "the File menu's hot letters" 2 "${menu_hot[@]}"
  x11_close
done
X11_ENV=""

finish
