# A long print in a real terminal: a print command on the search path that holds the text up
# before it reads any, as a busy spooler does. The status line says how far the print has got
# while the command keeps the editor waiting, and the command gets the document's text whole.
. "$(dirname "$0")/lib.sh"

# About 20 MB of numbered lines (generated here, never stored), far more than a pipe holds.
awk 'BEGIN { for (i = 1; i <= 320000; i++)
  printf "%08d The quick brown fox jumps over the lazy dog, 012345678\n", i }' >"$WORK/doc.txt"
# The editor prints the document's text, whose last line has no line feed after it.
head -c -1 "$WORK/doc.txt" >"$WORK/want.txt"

mkdir -p "$WORK/bin"
cat >"$WORK/bin/lpr" <<EOF
#!/bin/sh
sleep 2
exec /bin/cat >'$WORK/printed.txt'
EOF
chmod 755 "$WORK/bin/lpr"
# The tmux server of this script, and the editor in it, find this lpr first.
export PATH="$WORK/bin:$PATH"

start_edit doc.txt
wait_ready
wait_for "│00000001 The quick" 20 || { finish; exit; }
keys C-p
wait_for "Complete Document"
keys Enter
status=""
for ((i = 0; i < 200; i++)); do
  status=$(screen_text | tail -n 1)
  case $status in *"Printing DOC.TXT"*) break ;; esac
  sleep 0.05
done
[[ $status =~ Printing\ DOC\.TXT\ \ [0-9]+% ]] || fail "no progress while printing: $status"
wait_gone "Printing DOC.TXT" 20
cmp "$WORK/printed.txt" "$WORK/want.txt" || fail "the printed text differs"
screen_text | grep -qF "Printing failed" && fail "the editor reported a failure: $(screen_text)"

keys M-x
wait_exit 10
expect_eq "exit code" "$CODE" 0
expect_eq "stderr" "$ERR" ""
finish
