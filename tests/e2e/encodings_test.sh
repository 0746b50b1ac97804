# Files as the world writes them, in a real terminal: a UTF-8 file with a Latin-1 byte in it, a
# Windows file with a line that a Unix tool added, a code page 437 file, and a paste with U+FFFD
# and a broken byte in it. Every byte that was not edited is saved as it was read.
. "$(dirname "$0")/lib.sh"

hex() { od -An -tx1 -v | tr -s ' \n' ' '; }

# A stray byte stays itself and shows as U+FFFD; typed text is written as UTF-8, with no question.
printf 'caf\303\251 cr\350me\n' >"$WORK/stray.txt"
start_edit stray.txt
wait_for "│café cr�me "
keys End
keys -l "ü€"
wait_for "│café cr�meü€ "
keys C-s
keys M-x
wait_exit
expect_eq "stray byte: exit code" "$CODE" 0
expect_eq "stray byte: bytes" "$(hex <"$WORK/stray.txt")" \
  "$(printf 'caf\303\251 cr\350me\303\274\342\202\254\n' | hex)"

# Most lines end with CR LF: the CR is no character (no ♪, nothing typed after it), the odd line
# keeps its LF, and a new line ends with CR LF.
printf 'one\r\ntwo\r\nadded\n' >"$WORK/mixed.txt"
start_edit mixed.txt
wait_for "│one "
expect_eq "mixed endings: no CR glyph" "$(screen_text | grep -c '♪')" 0
keys End Z Down End Enter n e w
wait_for "│new "
keys C-s
keys M-x
wait_exit
expect_eq "mixed endings: bytes" "$(hex <"$WORK/mixed.txt")" \
  "$(printf 'oneZ\r\ntwo\r\nnew\r\nadded\n' | hex)"

# Code page 437 says so on the status line, and still saves byte for byte.
printf '\332\304\304\277\r\n\300\304\304\331\r\n' >"$WORK/box.txt"
start_edit box.txt
wait_for "│┌──┐"
wait_for "│ CP437 │ 00001:001"
keys End
keys -l "ü"
wait_for "│┌──┐ü"
keys C-s
keys M-x
wait_exit
expect_eq "code page 437: bytes" "$(hex <"$WORK/box.txt")" \
  "$(printf '\332\304\304\277\201\r\n\300\304\304\331\r\n' | hex)"

# A bracketed paste keeps U+FFFD, and a broken byte becomes one.
start_edit pasted.txt
wait_ready
tmux -L "$SOCK" set-buffer "$(printf 'a\357\277\275b\351c')"
tmux -L "$SOCK" paste-buffer -p -t "$PANE"
wait_for "│a�b�c"
keys C-s
keys M-x
wait_exit
expect_eq "paste: bytes" "$(hex <"$WORK/pasted.txt")" \
  "$(printf 'a\357\277\275b\357\277\275c\n' | hex)"

finish
