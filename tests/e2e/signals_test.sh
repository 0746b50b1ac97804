# Every way the process is asked to end, from any screen of the editor, ends it in order: the
# terminal given back, the recovery copy written, the message about unsaved changes only when there
# are any, and exit code 1 only then.
. "$(dirname "$0")/lib.sh"

notSaved="edit: the changes were not saved: edit /RECOVER notes.txt gets them back"
reset_files() {
  stop_tmux
  rm -rf "$RECOVERY" "$WORK/stty-after"
  printf 'alpha\nbeta\n' >"$WORK/notes.txt"
}

# SIGINT and SIGQUIT sent with kill end the editor like SIGTERM (the keys stay keys).
for sig in INT QUIT; do
  reset_files
  start_edit notes.txt
  wait_for "NOTES.TXT"
  keys x
  wait_for "│xalpha"
  kill -$sig "$(edit_pid)"
  wait_exit
  expect_eq "SIG$sig exit code" "$CODE" 1
  expect_eq "SIG$sig message" "$ERR" "$notSaved"
  expect_eq "SIG$sig copy" "$(copy_text)" "$(printf 'xalpha\nbeta')"
  expect_eq "SIG$sig leaves the alternate screen" "$(pane_format '#{alternate_on}')" 0
done

# A termination request while a dialog, a message box, a menu or the help viewer is up ends the
# editor exactly as in the main loop.
for screen in dialog message menu help; do
  for changed in yes no; do
    reset_files
    start_edit notes.txt
    wait_for "NOTES.TXT"
    if [ $changed = yes ]; then
      keys x
      wait_for "│xalpha"
    fi
    case $screen in
      dialog) keys C-g && wait_for "Go To Line" ;;
      # With nothing changed Open asks nothing: its file dialog is up instead.
      message) keys C-o && wait_for "$([ $changed = yes ] && echo "Save it now?" || echo "File Name:")" ;;
      menu) keys M-f && wait_for "Save As" ;;
      help) keys F1 && wait_for "HELP:" ;;
    esac
    kill -TERM "$(edit_pid)"
    wait_exit
    if [ $changed = yes ]; then
      expect_eq "SIGTERM in the $screen, changed: exit code" "$CODE" 1
      expect_eq "SIGTERM in the $screen, changed: message" "$ERR" "$notSaved"
    else
      expect_eq "SIGTERM in the $screen, unchanged: exit code" "$CODE" 0
      expect_eq "SIGTERM in the $screen, unchanged: message" "$ERR" ""
    fi
  done
done

# The editor's thread blocked in a file operation (reading a named pipe that nobody writes):
# the request still ends the process within a second or so, with a copy of the last changes.
reset_files
mkfifo "$WORK/fifo"
start_edit notes.txt
wait_for "NOTES.TXT"
# Typed and opened at once, so that the editor's own once-a-second copy has not caught "y" yet.
keys x y C-o n f i f o Enter
sleep 0.3
kill -TERM "$(edit_pid)"
wait_exit 3
expect_eq "blocked: exit code" "$CODE" 1
expect_eq "blocked: message" "$ERR" "$notSaved"
expect_eq "blocked: the copy holds the last change" "$(copy_text)" "$(printf 'xyalpha\nbeta')"
expect_eq "blocked: the terminal is given back" "$(pane_format '#{alternate_on}')" 0

# A fatal signal (a crash, or abort from std::terminate) still gives the terminal back before the
# process dies of it.
for sig in SEGV ABRT; do
  reset_files
  start_edit notes.txt
  wait_for "NOTES.TXT"
  kill -$sig "$(edit_pid)"
  wait_exit
  expect_eq "SIG$sig: died of it" "$CODE" $((128 + $(kill -l $sig)))
  expect_eq "SIG$sig: off the alternate screen" "$(pane_format '#{alternate_on}')" 0
  wait_file "$WORK/stty-after"
  sleep 0.2
  expect_eq "SIG$sig: terminal modes restored" \
    "$(grep -v -e rows -e columns "$WORK/stty-after")" \
    "$(grep -v -e rows -e columns "$WORK/stty-before")"
done

# Job control: a stop (SIGTSTP from the shell's kill) gives the terminal back to the shell, and
# fg takes it again and redraws the whole screen. Run from an interactive shell, as a user would.
reset_files
new_session "env -i PATH='$PATH' HOME='$HOME' XDG_CACHE_HOME='$XDG_CACHE_HOME' XDG_STATE_HOME='$XDG_STATE_HOME' \
  XDG_CONFIG_HOME='$XDG_CONFIG_HOME' TERM=xterm-256color PS1='prompt$ ' bash --norc -i"
wait_for 'prompt$'
keys "cd '$WORK' && '$EDIT' notes.txt" Enter
wait_ready
wait_for "NOTES.TXT"
keys x
wait_for "│xalpha"
kill -TSTP "$(edit_pid)"
wait_for "Stopped"
expect_eq "stopped: off the alternate screen" "$(pane_format '#{alternate_on}')" 0
expect_eq "stopped: no mouse reporting" "$(pane_format '#{mouse_any_flag}')" 0
expect_eq "stopped: the process is stopped" "$(ps -o stat= -p "$(edit_pid)" | cut -c1)" T
# The shell has a working terminal: a command runs, in cooked mode.
keys "stty -a >stopped-modes" Enter
wait_file "$WORK/stopped-modes"
sleep 0.2
grep -qw icanon "$WORK/stopped-modes" || fail "stopped: the terminal is not in cooked mode"
keys fg Enter
wait_ready
wait_for "NOTES.TXT"
wait_for "│xalpha"
# Raw again: a key arrives at once, unechoed.
keys y
wait_for "│xyalpha"
stop_tmux

finish
