# Indentation as a person meets it: a Makefile's recipe typed on with Enter, which must keep its
# tab for make, and the last lines of a file selected with Shift+Down and indented with Tab, which
# must take the last line too. The files on disk say whether they did.
. "$(dirname "$0")/lib.sh"

# Enter carries the recipe's tab to the next line; a second Enter leaves a line with nothing on
# it, not a stray tab, before the next rule. The title marks the changes until they are saved.
start_edit Makefile
wait_ready
keys 'all:' Enter Tab 'echo one >>out.txt' Enter 'echo two >>out.txt' Enter Enter
keys BSpace 'clean:' Enter Tab 'rm -f out.txt'
wait_for 'rm -f out.txt'
wait_for ' MAKEFILE* '
keys C-s
wait_for ' MAKEFILE '
keys M-x
wait_exit
expect_eq "Makefile exit code" "$CODE" 0
expect_eq "the Makefile as typed" "$(cat -A "$WORK/Makefile")" "$(printf '%s\n' 'all:$' \
  '^Iecho one >>out.txt$' '^Iecho two >>out.txt$' '$' 'clean:$' '^Irm -f out.txt$')"
expect_eq "make runs both recipe lines" "$(make -s -C "$WORK" 2>&1 && cat "$WORK/out.txt")" \
  "$(printf 'one\ntwo')"

# Shift+Down from the second line to the last, and once more on the last, which takes it in:
# Tab indents all three, again, and Shift+Tab takes one level back off all three.
printf 'keep\nfirst\nsecond\nlast\n' >"$WORK/list.txt"
start_edit list.txt
wait_ready
wait_for 'LIST.TXT'
keys Down S-Down S-Down S-Down
wait_for '00004:005'
keys Tab Tab BTab
wait_for '        last'
keys C-s
wait_for ' LIST.TXT '
keys M-x
wait_exit
expect_eq "list exit code" "$CODE" 0
expect_eq "the last lines indented" "$(cat "$WORK/list.txt")" \
  "$(printf 'keep\n        first\n        second\n        last')"

finish
