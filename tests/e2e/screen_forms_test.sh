# What real terminals send and what a file may hold never garble the screen: the numeric keypad
# types its characters, an old-style mouse report types nothing, and invisible characters and
# combining marks in a file leave every row exactly as wide as the screen.
. "$(dirname "$0")/lib.sh"

# The keypad, in the application mode the editor turns on.
printf 'alpha\n' >"$WORK/notes.txt"
start_edit notes.txt
wait_for "NOTES.TXT"
keys KP1 KP+ KP9 KP. KP/
wait_for "│1+9./alpha"
# An X10 mouse report (ESC [ M and three bytes), as terminals that ignore the SGR form send it:
# a click on the text puts the cursor there and types nothing.
keys -H 1b 5b 4d 20 25 23   # press at column 4, row 2
keys -H 1b 5b 4d 23 25 23   # release
wait_for "00001:004"
expect_eq "the click typed nothing" "$(screen_text | sed -n 3p | sed 's/ *.$//')" "│1+9./alpha"
keys M-x
wait_for "Save it now?"
keys n
wait_exit
stop_tmux

# Bidirectional controls, zero-width and format characters, and a combining mark, which goes to
# the terminal with its letter and takes no cell of its own.
printf 'a\u202Eb\u0301c\u200Bd\uFEFFe\u2066f\u00ADg end\n' >"$WORK/odd.txt"
start_edit odd.txt
wait_for "ODD.TXT"
wait_for "end"
row=$(screen_text | sed -n 3p)
cells=${row//$'\u0301'/}
expect_eq "the odd row is the screen's width" "$(printf '%s' "$cells" | wc -m)" 80
expect_eq "the right frame stays in the last column" "${row: -1}" "↑"
case "$row" in
  *$'\u202E'* | *$'\u200B'* | *$'\uFEFF'*) fail "an invisible character reached the terminal" ;;
esac
case "$row" in
  *$'b\u0301c'*) ;;
  *) fail "the mark is not on its letter" ;;
esac
kill -TERM "$(edit_pid)"
wait_exit
stop_tmux

# /B on a colour terminal: attributes on the terminal's own colours, never black on black.
start_edit /B notes.txt
wait_for "NOTES.TXT"
if screen_text -e | grep -qE $'\e\\[[0-9;]*(3[0-7]|4[0-7]|9[0-7]|38;|48;)'; then
  fail "/B selects colours"
fi
kill -TERM "$(edit_pid)"
wait_exit
stop_tmux

# A dumb terminal, or one with no name, cannot show the editor: a message and code 1.
for t in dumb ""; do
  TERM=$t run_cli notes.txt
  expect_eq "TERM='$t' exit code" "$CODE" 1
  expect_eq "TERM='$t' message" "$ERR" "edit: the terminal can't show a full-screen program (TERM=$t)"
done
finish
