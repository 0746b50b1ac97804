# One line of 20 MB (words, tabs, wide characters) in a real terminal: typed in at its start, its
# end and its middle (found with Find), moved through with Home, End and Ctrl+End, saved, and the
# file compared byte for byte with what those edits must give.
. "$(dirname "$0")/lib.sh"

python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
words = "the quick brown fox\tjumps over the lazy dog; \u65e5\u672c\u8a9e "
half = words * (10_000_000 // len(words.encode()))
line = half + "<<NEEDLE>>" + half + "THE-END"
open(work + "/long.txt", "w", encoding="utf-8").write(line + "\n")
edited = "Hi" + half + "<<XY>>" + half + "THE-END!Z"
open(work + "/want.txt", "w", encoding="utf-8").write(edited + "\n")
PY

start_edit long.txt
wait_for "LONG.TXT" 60 || { finish; exit; }

keys H i
wait_row 3 "│Hithe quick brown fox" 30
keys End
wait_for "THE-END" 30
keys "!"
wait_for "THE-END!" 30
keys Home
wait_row 3 "│Hithe quick brown fox" 30

# Find selects the match in the middle of the line; typing replaces the selection.
keys C-f
wait_for "Find What:"
keys -l NEEDLE
keys Enter
wait_for "<<NEEDLE" 30
keys X Y
wait_for "<<XY" 30

keys C-End
wait_for "THE-END!" 30
keys Z
wait_for "THE-END!Z" 30
keys C-s
for ((i = 0; i < 600; i++)); do
  cmp -s "$WORK/long.txt" "$WORK/want.txt" && break
  sleep 0.1
done
cmp "$WORK/long.txt" "$WORK/want.txt" || fail "the saved line differs from the edits made"
keys M-x
wait_exit 30
expect_eq "exit code" "$CODE" 0

finish
