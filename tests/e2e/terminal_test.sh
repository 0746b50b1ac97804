# The editor in a real terminal: the screen, keys, resizes, leaving, signals, NO_COLOR, OSC 52.
. "$(dirname "$0")/lib.sh"

printf 'alpha\nbeta\n' >"$WORK/notes.txt"

# The screen appears, typed text and cursor keys arrive, and Alt+X gives the terminal back.
start_edit notes.txt
wait_for "NOTES.TXT"
keys Down End " two" Up Home "one "
wait_for "│one alpha"
wait_for "│beta two"
wait_for "00001:005"
keys Escape
wait_for "Enter=Display Menu"
keys Escape
tmux -L "$SOCK" resize-window -t "$PANE" -x 100 -y 30
wait_row 30 "00001:005"
expect_eq "frame as wide as the window" "$(screen_text | sed -n 2p | wc -m)" 101
keys M-x
wait_for "Loaded file is not saved. Save it now?"
keys n
wait_exit
# Leaving with changes that the user chose not to save ends with 0.
expect_eq "Alt+X exit code" "$CODE" 0
before=$(grep -v -e rows -e columns "$WORK/stty-before")
after=$(grep -v -e rows -e columns "$WORK/stty-after")
expect_eq "terminal modes restored" "$after" "$before"
stop_tmux

# A closed terminal window (SIGHUP) and a termination request (SIGTERM) end the editor with the
# message and code of unsaved changes.
for sig in HUP TERM; do
  start_edit notes.txt
  wait_for "NOTES.TXT"
  keys x
  wait_for "│xalpha"
  kill -$sig "$(edit_pid)"
  wait_exit
  expect_eq "SIG$sig exit code" "$CODE" 1
  expect_eq "SIG$sig message" "$ERR" \
    "edit: the changes were not saved: edit /RECOVER notes.txt gets them back"
  stop_tmux
  # The copy it left would be offered at the next start.
  rm -rf "$RECOVERY"
done

# NO_COLOR: attributes only.
NO_COLOR=1 start_edit notes.txt
wait_for "NOTES.TXT"
if screen_text -e | grep -qE $'\e\\[[0-9;]*(3[0-7]|4[0-7]|9[0-7]|38;|48;)'; then
  fail "NO_COLOR screen has colours"
fi
kill -TERM "$(edit_pid)"
wait_exit
stop_tmux

# Copying reaches tmux's buffer through OSC 52.
start_edit notes.txt
wait_for "NOTES.TXT"
tmux -L "$SOCK" set -g set-clipboard on
keys S-End C-Insert
for i in $(seq 1 40); do
  [ "$(tmux -L "$SOCK" show-buffer 2>/dev/null)" = alpha ] && break
  sleep 0.05
done
expect_eq "OSC 52 copy" "$(tmux -L "$SOCK" show-buffer 2>/dev/null)" "alpha"
keys M-x
wait_exit

finish
