# Text as the world writes it, with the terminal as the judge: every row of a file in many scripts
# (accents composed and decomposed, Indic conjuncts, Thai, Arabic and Hebrew with their marks,
# Korean in syllables and in jamo, emoji sequences, flags, skin tones, presentation selectors,
# tabs among them) shows in the editor exactly as cat shows it in a pane as wide as the text area,
# and End puts the editor's column and the terminal's cursor where the terminal's own cursor
# stands after the line.
. "$(dirname "$0")/lib.sh"

cp "$(dirname "$0")/data/clusters.txt" "$WORK/clusters.txt"
n=$(wc -l <"$WORK/clusters.txt")
export LC_ALL=C.UTF-8

# The terminal's own account: each line alone, followed by a question for the cursor's position
# (the columns it took), then the whole file by cat.
cat >"$WORK/measure.sh" <<'EOF'
stty -icanon -echo
while IFS= read -r line; do
  printf '\r\033[K%s\033[6n' "$line"
  IFS='[;' read -rs -d R _ _ col </dev/tty
  echo $((col - 1)) >>"$1/widths"
done <"$1/clusters.txt"
printf '\r\033[K'
cat "$1/clusters.txt"
echo done >"$1/measured"
sleep 600
EOF
catpane=$(tmux -L "$SOCK" -f /dev/null new-session -d -x 78 -y 25 -P -F '#{pane_id}' \
  -e TERM=xterm-256color "bash '$WORK/measure.sh' '$WORK'")
for ((i = 0; i < 100; i++)); do
  [ -s "$WORK/measured" ] && break
  sleep 0.05
done
[ -s "$WORK/measured" ] || fail "the lines were never measured"
mapfile -t widths <"$WORK/widths"
mapfile -t shown < <(tmux -L "$SOCK" capture-pane -p -t "$catpane" | head -n "$n")
tmux -L "$SOCK" kill-pane -t "$catpane"

start_edit clusters.txt
wait_for "CLUSTERS.TXT"
wait_for "marks a"
mapfile -t rows < <(screen_text)
for ((i = 0; i < n; i++)); do
  row=${rows[i + 2]}
  inner=${row:1:${#row}-2}   # between the frame and the scroll bar
  inner=${inner%"${inner##*[! ]}"}
  expect_eq "line $((i + 1)) as the terminal shows it" "$inner" "${shown[i]}"
done

for ((i = 0; i < n; i++)); do
  [ "$i" -gt 0 ] && keys Down
  keys End
  want=$(printf '%05d:%03d' $((i + 1)) $((widths[i] + 1)))
  wait_row 25 "$want" || continue
  expect_eq "the cursor at the end of line $((i + 1))" "$(pane_format '#{cursor_x}')" \
    "$((widths[i] + 1))"
done

keys M-x
wait_exit
expect_eq "exit code" "$CODE" 0
finish
