# Work as a person does it: write a shell script and run it, write a Makefile and run make, paste
# indented Python code and run it, type a long line and many lines, watching the screen all along.
. "$(dirname "$0")/lib.sh"

# A new shell script: it must come out with plain line feeds, or the shell cannot find "/bin/sh\r".
start_edit hello.sh
wait_ready
keys '#!/bin/sh' Enter 'echo hello from the editor'
wait_for 'echo hello from the editor'
keys C-s
wait_for 'HELLO.SH'
keys M-x
wait_exit
expect_eq "script exit code" "$CODE" 0
chmod +x "$WORK/hello.sh"
expect_eq "the script runs" "$("$WORK/hello.sh" 2>&1)" "hello from the editor"

# A Makefile: Tab types the tab character that make wants before a recipe.
start_edit Makefile
wait_ready
keys 'all:' Enter Tab '@echo made it' Enter
wait_for '@echo made it'
keys C-s M-x
wait_exit
expect_eq "make runs the recipe" "$(make -s -C "$WORK" 2>&1)" "made it"

# Indented code pasted through the terminal keeps its own indentation, and Enter's does not pile
# up on it.
start_edit snippet.py
wait_ready
tmux -L "$SOCK" set-buffer "$(printf 'for i in range(3):\n    if i == 2:\n        print("done", i)\nprint("end")')"
tmux -L "$SOCK" paste-buffer -p -t "$PANE"
wait_for 'print("end")'
keys C-s M-x
wait_exit
expect_eq "the pasted code runs" "$(python3 "$WORK/snippet.py" 2>&1)" "$(printf 'done 2\nend')"

# A line longer than the window, then Enter after Enter past the bottom: what is typed is always on
# the screen.
start_edit long.txt
wait_ready
line=""
for i in $(seq 1 20); do
  chunk=$(printf 'w%02d-abcde ' "$i")
  keys "$chunk"
  line+=$chunk
  wait_for "$chunk" || break
done
for i in $(seq 1 30); do
  keys Enter "row $i here"
  wait_for "row $i here" || break
done
keys C-s M-x
wait_exit
expect_eq "long line and rows saved" "$(head -c 200 "$WORK/long.txt")" "${line:0:200}"
expect_eq "rows saved" "$(tail -n 1 "$WORK/long.txt")" "row 30 here"

finish
