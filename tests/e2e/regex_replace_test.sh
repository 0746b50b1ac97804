# Replace All with regular expressions over a generated log of 5,000 lines, in tmux: the file as
# saved equals what sed -E makes of it with the same patterns, the closing message counts the
# replacements, and Up in the field brings the last pattern back.
. "$(dirname "$0")/lib.sh"

levels=(INFO WARN ERROR DEBUG)
users=(alice bob carol dave)
for ((i = 0; i < 5000; i++)); do
  printf '2024-%02d-%02d %02d:%02d:%02d [%s] request %d from user=%s took %dms user=%s\n' \
    $((i % 12 + 1)) $((i % 28 + 1)) $((i % 24)) $((i % 60)) $((i * 7 % 60)) \
    "${levels[i % 4]}" "$i" "${users[i % 4]}" $((i * 13 % 997)) "${users[(i + 1) % 4]}"
done >"$WORK/app.log"
sed -E -e 's/^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9:]{8}) \[([A-Z]+)\]/\3.\2.\1 \4 \5:/' \
  -e 's/user=([a-z]+)/user=<\1>/g' "$WORK/app.log" >"$WORK/want.log"

# replace_all PATTERN REPLACEMENT COUNT: Replace All from the Search menu with the box for regular
# expressions checked (it stays checked for the next Replace), then the message with the count.
replace_all() {
  keys M-s
  wait_for "Replace..." || return 1
  keys r
  wait_for "Replace With" || return 1
  keys -l "$1"
  keys Tab
  keys -l "$2"
  screen_text | grep -qF "[X] Regular expression" || keys M-r
  wait_for "[X] Regular expression" || return 1
  keys M-a
  wait_for "Replaced $3 occurrences" || return 1
  keys Enter
}

start_edit app.log
wait_for "request 0 from" || { finish; exit; }
replace_all '^(\d{4})-(\d\d)-(\d\d) ([\d:]{8}) \[([A-Z]+)\]' '\3.\2.\1 \4 \5:' 5000
wait_for "01.01.2024 00:00:00 INFO: request 0"
replace_all 'user=(\w+)' 'user=<\1>' 10000
wait_for "user=<alice>"

# The fields remember: Up in Find What, which offers the word at the cursor, brings back the last
# pattern, and Up again the first.
keys M-s
wait_for "Replace..."
keys r
wait_for "Replace With"
keys Up
wait_row 8 'Find What:    │user=(\w+) '
keys Up
wait_row 8 '(\d\d) ([\d:]{8}) \[([A-Z]+)\] │'  # scrolled to its end, where the caret is
keys Escape
wait_gone "Replace With"

keys C-s
for ((i = 0; i < 100; i++)); do
  cmp -s "$WORK/app.log" "$WORK/want.log" && break
  sleep 0.05
done
diff "$WORK/want.log" "$WORK/app.log" >"$WORK/diff" || fail "the saved log differs from sed -E's: $(head -5 "$WORK/diff")"
keys C-q
wait_exit

finish
