# Files that must not hang the editor or lose work: a named pipe on the command line, a Latin-1
# file with a character its code page lacks, a burst of typing killed after the keys stopped, and
# two editors on one file.
. "$(dirname "$0")/lib.sh"


# A named pipe is refused at once, and the shell gets its terminal back.
mkfifo "$WORK/fifo"
start_edit fifo
wait_exit 5
expect_eq "FIFO: exit code" "$CODE" 1
expect_eq "FIFO: message" "$ERR" "edit: $WORK/fifo is not a regular file"
expect_eq "FIFO: terminal given back" "$(grep -o -- '-icanon' "$WORK/stty-after")" ""

# A settings file that is a named pipe holds nothing up: the editor starts with its defaults.
mkdir -p "$XDG_CONFIG_HOME/scribbly"
mkfifo "$XDG_CONFIG_HOME/scribbly/scribbly.ini"
printf 'text\n' >"$WORK/plain.txt"
start_edit plain.txt
wait_for "PLAIN.TXT"
keys M-x
wait_exit
expect_eq "settings FIFO: exit code" "$CODE" 0
rm -f "$XDG_CONFIG_HOME/scribbly/scribbly.ini"

# A Latin-1 file is read as code page 437, which has no euro sign: the save asks first, and Yes
# writes the file as UTF-8.
printf 'caf\351\n' >"$WORK/latin1.txt"
start_edit latin1.txt
wait_for "LATIN1.TXT"
keys -l "€"
wait_for "│€caf"
keys C-s
wait_for "1 character can't be written in code page 437."
wait_for "Save the file as UTF-8?"
keys y
wait_for "00001:002"
keys M-x
wait_exit
expect_eq "euro: exit code" "$CODE" 0
expect_eq "euro: written as UTF-8" "$(cat "$WORK/latin1.txt")" "€cafΘ"

# A burst of typing, then no key at all: the copy still gets every character within about a
# second, so a crash (SIGKILL) three seconds later loses nothing.
printf 'end\n' >"$WORK/burst.txt"
burst=abcdefghijklmnopqrst
start_edit burst.txt
wait_ready
keys -l "$burst"
wait_for "│${burst}end"
for ((i = 0; i < 60; i++)); do
  [ "$(copy_text)" = "${burst}end" ] && break
  sleep 0.05
done
kill -KILL "$(edit_pid)"
expect_eq "burst: the copy holds every character" "$(copy_text)" "${burst}end"
stop_tmux
rm -rf "$RECOVERY"

# Two editors on one file. The first changes it; a second one left normally, and a third that is
# told that the file is open in another editor, leave that copy alone; the first, closed by
# SIGHUP, says how to get its changes back, and the copy holds them.
printf 'hello\n' >"$WORK/shared.txt"
start_edit shared.txt
wait_ready
first=$(edit_pid)
# second_pane: a second editor on the file, in a window of its own (SECOND) beside the first.
second_pane() {
  SECOND=$(tmux -L "$SOCK" new-window -d -t "$SESSION:" -P -F '#{pane_id}' \
    "cd '$WORK' && '$EDIT' shared.txt 2>'$WORK/stderr2'; echo \$? >'$WORK/code2'; sleep 600")
}
second_text() { tmux -L "$SOCK" capture-pane -p -t "$SECOND"; }
wait_second() {
  local i
  for ((i = 0; i < 100; i++)); do
    second_text | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "second editor never showed: $1"
}
wait_code2() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$WORK/code2" ] && return 0
    sleep 0.05
  done
  fail "second editor did not end"
}
rm -f "$WORK/code2"
second_pane
wait_second "SHARED.TXT"
keys X
wait_file "$RECOVERY/*.ter"
tmux -L "$SOCK" send-keys -t "$SECOND" M-x
wait_code2
expect_eq "second left normally: code" "$(cat "$WORK/code2")" 0
expect_eq "second left normally: the copy stays" "$(copy_text)" "Xhello"

tmux -L "$SOCK" kill-window -t "$SECOND"
rm -f "$WORK/code2"
second_pane
wait_second "This file is open in another editor (process $first)."
tmux -L "$SOCK" send-keys -t "$SECOND" Enter
wait_second "│hello"
tmux -L "$SOCK" send-keys -t "$SECOND" M-x
wait_code2
expect_eq "second told: the copy stays" "$(copy_text)" "Xhello"

kill -HUP "$first"
wait_exit
expect_eq "first, SIGHUP: code" "$CODE" 1
expect_eq "first, SIGHUP: message" "$ERR" \
  "edit: the changes were not saved: edit /RECOVER shared.txt gets them back"
expect_eq "first, SIGHUP: the copy holds its changes" "$(copy_text)" "Xhello"

finish
