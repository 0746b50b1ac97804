# What the program's shell prints goes to the user's terminal: a file name holding an escape
# sequence (here one that sets the window's title) is printed escaped, in the not-saved line, the
# recovery list and the error lines, and the terminal's title stays as it was.
. "$(dirname "$0")/lib.sh"

title=$'\e]2;OWNED\a'
shownTitle='\x1b]2;OWNED\x07'
name="n${title}.txt"
printf 'alpha\n' >"$WORK/$name"
mkdir "$WORK/dir$title"

# The pane that shows what edit prints: the sequence, printed raw, would set its title.
new_session "printf '%s' '$title'; sleep 600"
sleep 0.3
[ "$(pane_format '#{pane_title}')" = OWNED ] || fail "tmux takes no title from a program: this shows nothing"
stop_tmux

start_edit "$name"
wait_for "alpha"
keys x
wait_for "│xalpha"
kill -TERM "$(edit_pid)"
wait_exit
expect_eq "not saved: exit code" "$CODE" 1
expect_eq "not saved: message" "$ERR" \
  "edit: the changes were not saved: edit /RECOVER \$'n${shownTitle}.txt' gets them back"
# Pasted into bash, the command names that file.
eval "words=(${ERR#*edit /RECOVER })"
expect_eq "not saved: the command names the file" "${words[0]}" "$name"
stop_tmux

# Run in the pane itself: the list and an error line, and the title after them.
new_session -e XDG_CACHE_HOME="$XDG_CACHE_HOME" -e HOME="$HOME" -e TERM=xterm-256color \
  "cd '$WORK'; '$EDIT' /RECOVER; '$EDIT' 'dir$title'; echo done; sleep 600"
wait_for "done"
wait_for "  $WORK/n${shownTitle}.txt"
screen_text | grep -qF "edit: $WORK/dir$shownTitle" ||
  fail "the error line does not show the name escaped: $(screen_text)"
expect_eq "the title is untouched" "$(pane_format '#{pane_title}')" "$(hostname)"

finish
