# edit as other programs call it: git's $EDITOR, less's v key (+LINE), and text on standard input.
. "$(dirname "$0")/lib.sh"
command -v git >/dev/null && command -v less >/dev/null || {
  echo "skipped: needs git and less"
  exit 77
}

# start_sh SCRIPT: runs a shell script in a fresh 80x25 tmux pane, in $WORK, with edit as the
# editor; what it prints after edit ends lands in $WORK/after.
start_sh() {
  rm -f "$WORK/after"
  {
    echo "cd '$WORK'"
    echo "export EDITOR='$EDIT' VISUAL='$EDIT'"
    echo "$1"
    echo "sleep 600"
  } >"$WORK/run.sh"
  # The last pane's server must be gone before a new one starts on the same socket.
  stop_tmux
  new_session -e XDG_CONFIG_HOME="$XDG_CONFIG_HOME" -e XDG_CACHE_HOME="$XDG_CACHE_HOME" \
    -e XDG_STATE_HOME="$XDG_STATE_HOME" -e HOME="$HOME" -e TERM=xterm-256color -e LESS= -e LESSEDIT= "bash '$WORK/run.sh'"
}

# wait_after: waits until the commands after edit in the pane have run.
wait_after() { wait_file "$WORK/after" 10; }

# git commit with edit as $EDITOR: the message typed and saved is the commit's.
git init -q "$WORK/repo"
echo hello >"$WORK/repo/a.txt"
git -C "$WORK/repo" add a.txt
start_sh "cd repo && GIT_AUTHOR_NAME=T GIT_AUTHOR_EMAIL=t@example.org \
GIT_COMMITTER_NAME=T GIT_COMMITTER_EMAIL=t@example.org git commit -q; echo \$? >'$WORK/after'"
wait_for "COMMIT_EDITMSG" && wait_ready
keys "Add a greeting"
wait_for "00001:015"
keys C-s
wait_for "Add a greeting" && keys M-x
wait_after
expect_eq "git commit exit code" "$(cat "$WORK/after" 2>/dev/null)" 0
expect_eq "git commit message" "$(git -C "$WORK/repo" log -1 --format=%B 2>&1)" "Add a greeting"

# less's v opens the editor on less's own line: +LINE before the file name.
seq -f 'row %g' 1 300 >"$WORK/rows.txt"
start_sh "less rows.txt; echo \$? >'$WORK/after'"
wait_for "row 1"
keys 150g
wait_for "row 150"
top=$(screen_text | head -n 1)
keys v
wait_ready && wait_for "ROWS.TXT"
# less asks for a line of its screen; the cursor stands on it, and the window shows it.
status=$(screen_text | tail -n 1)
line=$(echo "$status" | grep -o '[0-9]\{5\}:[0-9]\{3\}' | cut -d: -f1 | sed 's/^0*//')
case "$line" in
  '') fail "less v: no cursor line on the status line: $status" ;;
  *)
    [ "$line" -ge 150 ] && [ "$line" -le 175 ] || fail "less v: line $line, screen began at: $top"
    screen_text | grep -q "^│row $line  " || fail "less v: line $line is not in the window"
    ;;
esac
keys M-x
wait_for "row 150" # back in less
keys q
wait_after
expect_eq "less exit code" "$(cat "$WORK/after" 2>/dev/null)" 0

# +LINE:COL given directly, with the column.
start_sh "'$EDIT' +42:4 rows.txt; echo \$? >'$WORK/after'"
wait_ready && wait_for "00042:004"
keys X
wait_for "rowX 42"
keys C-s M-x
wait_after
expect_eq "+42:4 saved" "$(sed -n 42p "$WORK/rows.txt")" "rowX 42"

# Text on standard input: shown, untitled, and modified, since it is kept nowhere else.
start_sh "printf 'a\nb\n' | '$EDIT' -; echo \$? >'$WORK/after'"
wait_ready && wait_for "Untitled"
rows=$(screen_text | sed -n '3,5p' | sed 's/ *[│↑↓■░]$//; s/ *$//')
expect_eq "stdin lines" "$rows" "$(printf '│a\n│b\n│')"
keys M-x
wait_for "not saved"
keys n
wait_after
expect_eq "stdin exit code" "$(cat "$WORK/after" 2>/dev/null)" 0

# Read-only, piped text is only looked at: Exit asks nothing.
start_sh "printf 'a\nb\n' | '$EDIT' /R -; echo \$? >'$WORK/after'"
wait_ready && wait_for "│b "
keys M-x
wait_after
expect_eq "/R stdin exit code" "$(cat "$WORK/after" 2>/dev/null)" 0

# An empty standard input is an empty document with nothing to lose: Exit asks nothing.
start_sh "'$EDIT' - </dev/null; echo \$? >'$WORK/after'"
wait_ready && wait_for "Untitled"
keys M-x
wait_after
expect_eq "empty stdin exit code" "$(cat "$WORK/after" 2>/dev/null)" 0

finish
