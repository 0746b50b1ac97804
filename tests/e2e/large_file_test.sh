# A large file in a real terminal: generated here (never stored), opened, typed in at its first
# and its last line, saved with its progress on the status line, and compared byte for byte with
# the file the same edits make by other means. EDIT_LARGE_MB sets its size (200 by default; the
# soak runs it at 1024).
. "$(dirname "$0")/lib.sh"

MB=${EDIT_LARGE_MB:-200}
# Load time grows with the size: a second for every 25 MB, and never less than 20 s.
LIMIT=$((MB / 25 > 20 ? MB / 25 : 20))
LINES=$((MB * 1024 * 1024 / 64))

# Numbered lines of 64 bytes with their line feed, so that a line lost, doubled or moved shows.
awk -v n="$LINES" 'BEGIN { for (i = 1; i <= n; i++)
  printf "%08d The quick brown fox jumps over the lazy dog, 012345678\n", i }' >"$WORK/big.txt"
expect_eq "generated size" "$(stat -c %s "$WORK/big.txt")" "$((LINES * 64))"
last=$(printf '%08d' "$LINES")
# What the edits below make of it.
{
  printf 'START '
  head -c -1 "$WORK/big.txt"
  printf ' END\n'
} >"$WORK/expected.txt"

start_edit big.txt
wait_for "│00000001 The quick" "$LIMIT"
keys "START "
wait_for "│START 00000001 The quick"
keys C-End " END"
wait_for "$last The quick brown fox jumps over the lazy dog, 012345678 END"

# The save shows how far it has got, then the usual status line again once it is done. A file this
# large shows it at least while it is synced to the disk, however quick the writing was: on a fast
# disk for a few milliseconds, so it is looked for in what edit wrote to the pane.
watch_output
keys C-s
for ((i = 0; i < LIMIT * 20; i++)); do
  cmp -s "$WORK/big.txt" "$WORK/expected.txt" && break
  sleep 0.05
done
wait_for "Press ESC to activate menus" "$LIMIT"
# Without the control sequences, the status line's new text stands in one piece: the name, two
# spaces and the percentage (the cells before them may match the line it replaced).
LC_ALL=C sed 's/\x1b\[[0-9;?]*[ -\/]*[@-~]//g' "$WORK/output" | grep -aqE 'BIG\.TXT  [0-9]+%' ||
  fail "no progress while saving"
screen_text | tail -n 1 | grep -qF "Saving" && fail "the progress stayed after the save"

cmp "$WORK/big.txt" "$WORK/expected.txt" || fail "the saved file differs from the expected one"
rm -f "$WORK/expected.txt"

keys M-x
wait_exit "$LIMIT"
expect_eq "exit code" "$CODE" 0
expect_eq "stderr" "$ERR" ""

finish
