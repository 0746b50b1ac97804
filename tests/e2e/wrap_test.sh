# A long Markdown paragraph read with long lines wrapped: wrapping turned on in the Display
# dialog and kept in the settings file, the paragraph's rows as `fold -s` breaks it, a page
# further with PgDn, Down and End by rows, and wrapping still on when the editor starts again;
# then a line of 20 MB wrapped, typed into at its end, its start and its middle.
. "$(dirname "$0")/lib.sh"

python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
words = ("Soft wrap is the request that users of terminal editors repeat most and longest: "
         "long lines of prose, Markdown, logs and minified files can only be read by scrolling "
         "sideways, which loses the start of every line while its end is read. ").split(" ")
para = " ".join(words[i % len(words)] for i in range(520)).replace("  ", " ")
open(work + "/notes.md", "w").write("# Notes\n\n" + para + "\n\nThe end.\n")
open(work + "/para.txt", "w").write(para + "\n")
PY

# text_rows FROM TO: screen rows FROM..TO (1-based) between the frame's sides, trailing blanks
# dropped.
text_rows() {
  screen_text | sed -n "$1,$2p" | python3 -c '
import sys
for row in sys.stdin.read().splitlines():
    print(row[1:79].rstrip())'
}
folded() { fold -s -w 78 "$WORK/para.txt" | sed 's/ *$//'; }
# The document's rows: the heading, a blank line, the paragraph, a blank line, the last line.
doc_rows() {
  printf '# Notes\n\n'
  folded
  printf '\nThe end.\n'
}

start_edit notes.md
wait_for "NOTES.MD"
keys M-o
wait_for "Display..."
keys d
wait_for "Wrap long lines"
keys M-w Enter
wait_gone "Wrap long lines"
wait_content "$XDG_CONFIG_HOME/scribbly/scribbly.ini" "[Scribbly]
TextColor=7
BackColor=1
ScrollBars=1
TabStops=8
Keys=modern
WrapLines=1"
wait_row 5 "│Soft wrap is the request"
expect_eq "the paragraph's first rows" "$(text_rows 5 23)" "$(folded | sed -n 1,19p)"
# Nothing scrolls sideways: the frame's bottom edge has no scroll bar.
expect_eq "no horizontal scroll bar" "$(screen_text | sed -n 24p | grep -c '░')" 0

# The cursor onto the paragraph's first row, then a window's height of rows down: the window
# shows the document's rows from the 22nd, the cursor on the 24th.
keys Down Down PgDn
wait_row 3 "$(doc_rows | sed -n 22p)"
expect_eq "a page further" "$(text_rows 3 23)" "$(doc_rows | sed -n 22,42p)"
expect_eq "the cursor's row" "$(pane_format '#{cursor_y}')" 4
# Down and End by rows: at the end of the next row, still on the paragraph's line.
keys Down End
want=$(doc_rows | sed -n 25p)
for ((i = 0; i < 40; i++)); do
  [ "$(pane_format '#{cursor_x},#{cursor_y}')" = "$((${#want} + 1)),5" ] && break
  sleep 0.05
done
expect_eq "End at the row's last character" "$(pane_format '#{cursor_x},#{cursor_y}')" \
  "$((${#want} + 1)),5"
expect_eq "on the paragraph's line" "$(screen_text | sed -n 25p | grep -o '0000[0-9]:')" "00003:"
keys M-x
wait_exit
expect_eq "exit code" "$CODE" 0
stop_tmux

# The setting holds at the next start.
start_edit notes.md
wait_row 5 "│Soft wrap is the request"
expect_eq "wrapped again" "$(text_rows 5 23)" "$(folded | sed -n 1,19p)"
keys M-x
wait_exit
stop_tmux

# One line of 20 MB wrapped: its end, its start and its middle (found with Find) typed into, and
# the saved file as those edits must make it.
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
words = "the quick brown fox\tjumps over the lazy dog; \u65e5\u672c\u8a9e "
half = words * (10_000_000 // len(words.encode()))
open(work + "/long.txt", "w", encoding="utf-8").write(half + "<<NEEDLE>>" + half + "THE-END\n")
open(work + "/want.txt", "w", encoding="utf-8").write("Hi" + half + "<<XY>>" + half + "THE-END!\n")
PY
start_edit long.txt
wait_for "LONG.TXT" 60 || { finish; exit; }
keys C-End
wait_for "THE-END" 30
keys "!"
wait_for "THE-END!" 30
keys C-Home H i
wait_row 3 "│Hithe quick brown fox" 30
keys C-f
wait_for "Find What:"
keys -l NEEDLE
keys Enter
wait_for "<<NEEDLE" 30
keys X Y
wait_for "<<XY>>" 30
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
