# The mouse in real terminals, as X button events: a middle click pastes the primary selection at
# the pointer (in a dialog's field, its first line); a double click selects a word, a triple click
# the line.
. "$(dirname "$0")/x11_lib.sh"
command -v xclip >/dev/null || {
  fail "xclip is not installed (scripts/install-deps test installs it)"
  finish
}
x11_server

for term in $(x11_terminals); do
  # In the text: the click is just after "abc" (row 2 of the screen, the text from column 1).
  printf 'abc\nz\n' >"$WORK/middle.txt"
  x11_edit "$term" middle.txt || continue
  x11_set_selection primary $'m1\nm2'
  x11_click 2 2 4
  x11_keys ctrl+s
  x11_wait_file "$WORK/middle.txt" $'abcm1\nm2\nz'
  x11_close

  # In Find's field (empty on an empty line), at the row and columns it has on an 80x25 screen.
  printf '\none two\nthree\n' >"$WORK/find.txt"
  x11_edit "$term" find.txt || continue
  x11_set_selection primary $'two\nthree'
  x11_keys ctrl+f
  x11_until 5 "Find never opened" x11_covered 9 40
  x11_click 2 9 40
  # Find selects "two"; the X typed replaces it.
  x11_keys Return
  x11_type X
  x11_keys ctrl+s
  x11_wait_file "$WORK/find.txt" $'\none X\nthree'
  x11_close

  printf 'one two three\nfour five\n' >"$WORK/words.txt"
  x11_edit "$term" words.txt || continue
  x11_click 1 2 6 2
  x11_type X
  x11_click 1 3 3 3
  x11_type L
  x11_keys ctrl+s
  x11_wait_file "$WORK/words.txt" $'one X three\nL'
  x11_close
done

finish
