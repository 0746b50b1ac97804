# Find, Find Next, Replace with Find and Verify, Go To Line, and the Display options kept in the
# settings file across a restart, on the built binary in tmux.
. "$(dirname "$0")/lib.sh"

cursor() { pane_format '#{cursor_x},#{cursor_y}'; }

# wait_cursor X,Y: waits until the terminal cursor stands at X,Y (0-based cells).
wait_cursor() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(cursor)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "cursor at $(cursor), not $1"
  screen_text | sed 's/^/    | /' >&2
  return 1
}

{
  echo "first line with a needle"
  for i in $(seq 2 40); do echo "filler line $i"; done
  echo "another needle here"
} >"$WORK/doc.txt"

start_edit doc.txt
wait_for "first line with a needle" || { finish; exit; }

# Ctrl+F, type the word, Enter: the cursor stands just after the match (the text starts at
# column 1, row 2 of the screen).
keys C-f
wait_for "Find What:"
keys -l needle
keys Enter
wait_cursor 25,2

# F3 finds it again further down, scrolling to it.
keys F3
wait_for "another needle here"
wait_cursor 15,$(screen_text | grep -n "another needle here" | cut -d: -f1 | awk '{print $1-1}')

# Ctrl+G to line 1, then Replace "needle" by "pin" with Find and Verify: replace the first,
# skip the second, and the walk ends where it began.
keys C-g
wait_for "Line number:"
keys BSpace 1 Enter
wait_cursor 1,2
# Ctrl+H arrives from a terminal as Backspace, so Replace comes from the Search menu.
keys M-s
wait_for "Replace..."
keys r
wait_for "Replace With"
keys -l needle
keys Tab
keys -l pin
keys M-v
wait_for "< Skip >"
keys r
wait_for "< Skip >"
keys s
wait_for "Change complete"
keys Enter
wait_for "another needle here"  # skipped, and the cursor stays there
keys C-g
wait_for "Line number:"
keys BSpace 1 Enter
wait_for "first line with a pin"

# Options > Display: the next foreground colour, OK; the settings file holds it.
keys Escape
keys o
wait_for "Display..."
keys d
wait_for "Foreground"
keys Down Enter
ini=$XDG_CONFIG_HOME/scribbly/scribbly.ini
for ((i = 0; i < 100; i++)); do
  grep -q '^TextColor=8$' "$ini" 2>/dev/null && break
  sleep 0.05
done
grep -q '^TextColor=8$' "$ini" || fail "settings file: $(cat "$ini" 2>&1)"
# The file is written before the screen is drawn again: wait for the grey text itself, in whichever
# form the terminal's colours take (the palette's, the nearest of the 256, the classic value).
grey='\[(90|38;5;240|38;2;85;85;85)m'
for ((i = 0; i < 100; i++)); do
  colored=$(screen_text -e | grep -o "^.*filler line 2 " | head -n 1)
  grep -qE "$grey" <<<"$colored" && break
  sleep 0.05
done
grep -qE "$grey" <<<"$colored" || fail "the text is not drawn in grey: $colored"

# Leave without saving, start again: the colours come back from the file.
keys C-q
for ((i = 0; i < 100; i++)); do
  [ -s "$WORK/code" ] && break
  if screen_text | grep -qF "Save it now?"; then
    keys n
    break
  fi
  sleep 0.05
done
wait_exit
start_edit doc.txt
wait_for "filler line 2"
again=$(screen_text -e | grep -o "^.*filler line 2 " | head -n 1)
expect_eq "colours after a restart" "$again" "$colored"
grep -q '^TextColor=8$' "$ini" || fail "settings file lost"

finish
