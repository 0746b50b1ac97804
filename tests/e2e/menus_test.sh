# Menus and the mouse in a real terminal: the keyboard through the bar, clicks on titles and
# items, a drag that selects, the wheel. Mouse reports go in as their SGR bytes.
. "$(dirname "$0")/lib.sh"

# mouse B X Y [m]: one SGR report; X and Y are zero-based cells, "m" makes it a release.
mouse() {
  local seq hex
  seq=$(printf '\033[<%d;%d;%d%s' "$1" $(($2 + 1)) $(($3 + 1)) "${4:-M}")
  hex=$(printf '%s' "$seq" | od -An -tx1 | tr -s ' \n' ' ')
  # shellcheck disable=SC2086
  keys -H $hex
}

printf 'alpha\nbeta\n' >"$WORK/notes.txt"

# Esc opens the bar, Down pulls File down, Up wraps round to Exit, Enter runs it.
start_edit notes.txt
wait_for "NOTES.TXT"
keys Escape
wait_for "Enter=Display Menu"
keys Down
wait_for "Removes the file from memory"
# tmux without extended keys sends Ctrl+Shift+S as Ctrl+S: the menu offers a key that arrives.
wait_for "Save As...   Ctrl+K,S"
keys Up
wait_for "Leaves the editor"
keys Enter
wait_exit
expect_eq "Exit from the menu" "$CODE" 0
stop_tmux

# A click on a title opens its menu; a press and release on an item runs it.
start_edit notes.txt
wait_for "NOTES.TXT"
mouse 0 8 0
wait_for "Select All"
mouse 0 9 10
mouse 0 9 10 m
wait_for "│alpha"
keys Z
wait_for "│Z"
expect_eq "Select All then typing replaces the text" "$(screen_text | grep -c 'alpha\|beta')" 0
mouse 0 2 0
wait_for "Save As...   Ctrl+K,S"
mouse 0 3 9
wait_for "Leaves the editor"
mouse 0 3 9 m
# Exit asks about the typed text first; No leaves without saving.
wait_for "Loaded file is not saved. Save it now?"
keys n
wait_exit
expect_eq "Exit by the mouse" "$CODE" 0
stop_tmux

# A drag selects text; Delete erases it.
start_edit notes.txt
wait_for "NOTES.TXT"
mouse 0 1 2
mouse 32 4 2
mouse 0 4 2 m
keys Delete
wait_for "│ha "
kill -TERM "$(edit_pid)"
wait_exit
stop_tmux
# The copy it left would be offered at the next start.
rm -rf "$RECOVERY"

# The wheel scrolls three lines.
seq -f 'line %g' 0 99 >"$WORK/long.txt"
start_edit long.txt
wait_for "LONG.TXT"
mouse 65 10 10
wait_for "│line 3 "
case "$(screen_text | sed -n 3p)" in
  "│line 3 "*) ;;
  *) fail "the wheel did not make line 3 the first one shown" ;;
esac
mouse 64 10 10
wait_for "│line 0 "
kill -TERM "$(edit_pid)"
wait_exit
stop_tmux

finish
