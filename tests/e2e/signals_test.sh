# Every way the process is asked to end, from any screen of the editor, ends it in order: the
# terminal given back, the recovery copy written, the message about unsaved changes only when there
# are any, and exit code 1 only then.
. "$(dirname "$0")/lib.sh"

notSaved="edit: the changes were not saved: edit /RECOVER notes.txt gets them back"
reset_files() {
  # An editor still running ends on the hang-up and writes its last copy: wait for it, so that the
  # copy is not written into the folder being emptied.
  local pid
  pid=$(edit_pid)
  stop_tmux
  while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  rm -rf "$RECOVERY" "$WORK/stty-after"
  printf 'alpha\nbeta\n' >"$WORK/notes.txt"
}
# same_modes NAME: the terminal's modes after edit ended are those it started with.
same_modes() {
  wait_file "$WORK/stty-after"
  sleep 0.2
  expect_eq "$1: terminal modes restored" \
    "$(grep -v -e rows -e columns "$WORK/stty-after")" \
    "$(grep -v -e rows -e columns "$WORK/stty-before")"
}

# Every signal that would end the process by default, sent with kill, ends the editor as SIGTERM
# does: the last copy, the terminal given back, the message and exit code 1. (SIGINT and SIGQUIT
# are among them: the keys Ctrl+C and Ctrl+\ stay keys.)
for sig in HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU IO PWR STKFLT RTMIN RTMIN+5 RTMAX; do
  reset_files
  start_edit notes.txt
  wait_for "NOTES.TXT"
  keys x
  wait_for "│xalpha"
  kill -s "$sig" "$(edit_pid)"
  wait_exit
  expect_eq "SIG$sig exit code" "$CODE" 1
  expect_eq "SIG$sig message" "$ERR" "$notSaved"
  expect_eq "SIG$sig copy" "$(copy_text)" "$(printf 'xalpha\nbeta')"
  expect_eq "SIG$sig leaves the alternate screen" "$(pane_format '#{alternate_on}')" 0
  same_modes "SIG$sig"
done

# SIGPIPE and SIGXFSZ are ignored: a write they stand for fails with its error instead.
for sig in PIPE XFSZ; do
  reset_files
  start_edit notes.txt
  wait_for "NOTES.TXT"
  keys x
  wait_for "│xalpha"
  kill -s "$sig" "$(edit_pid)"
  keys y
  wait_for "│xyalpha"
  expect_eq "SIG$sig: the editor goes on" "$(cat "$WORK/code" 2>/dev/null)" ""
done

# Past the file-size limit (ulimit -f, in KiB for bash) the recovery copy fails with its error and
# the editor goes on with the text: once the limit is lifted it saves; ended while the limit holds,
# it says that the changes are lost and why.
for ending in save signal; do
  reset_files
  seq 1 2000 >"$WORK/big.txt"
  EDIT_LIMITS="ulimit -S -f 1" start_edit big.txt
  wait_for "BIG.TXT"
  keys x
  wait_for "Can't keep a copy of the changes: File too large"
  keys y
  wait_for "│xy1"
  if [ $ending = save ]; then
    prlimit --pid "$(edit_pid)" --fsize=unlimited:
    keys C-s
    wait_content "$WORK/big.txt" "$(printf 'xy1\n'; seq 2 2000)"
    expect_eq "ulimit -f: the editor goes on" "$(cat "$WORK/code" 2>/dev/null)" ""
  else
    kill -TERM "$(edit_pid)"
    wait_exit
    expect_eq "ulimit -f, ended: exit code" "$CODE" 1
    case $ERR in
      "edit: the changes were not saved and are lost: "*"File too large") ;;
      *) fail "ulimit -f, ended: message: $ERR" ;;
    esac
    same_modes "ulimit -f, ended"
  fi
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

# A fatal signal (a crash, abort from std::terminate, a forbidden system call, a trap) still gives the terminal back before the
# process dies of it.
for sig in SEGV ABRT BUS SYS TRAP; do
  reset_files
  start_edit notes.txt
  wait_for "NOTES.TXT"
  kill -$sig "$(edit_pid)"
  wait_exit
  expect_eq "SIG$sig: died of it" "$CODE" $((128 + $(kill -l $sig)))
  expect_eq "SIG$sig: off the alternate screen" "$(pane_format '#{alternate_on}')" 0
  same_modes "SIG$sig"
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
