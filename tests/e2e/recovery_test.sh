# Unsaved changes survive a closed terminal and a killed editor: the copy and its name file are
# left in the recovery folder for the user alone, the shell says how to get them back, and the
# list of copies names the file.
. "$(dirname "$0")/lib.sh"

RECOVERY=$XDG_CACHE_HOME/scribbly/recovery

# changed_then SIGNAL FILE: opens FILE, types one character, and ends the editor with SIGNAL.
changed_then() {
  CODE=none ERR=
  start_edit "$2"
  wait_ready || return
  keys X
  # The first change is copied at once.
  wait_file "$RECOVERY/*.ter" || return
  kill -"$1" "$(edit_pid)"
  wait_exit
}

for sig in HUP TERM; do
  rm -rf "$RECOVERY"
  printf 'hello\n' >"$WORK/notes.txt"
  changed_then "$sig" notes.txt
  expect_eq "$sig: exit code" "$CODE" 1
  expect_eq "$sig: message" "$ERR" \
    "edit: the changes were not saved: edit /RECOVER notes.txt gets them back"
  expect_eq "$sig: file untouched" "$(cat "$WORK/notes.txt")" "hello"
  expect_eq "$sig: copy" "$(cat "$RECOVERY"/*.ter)" "Xhello"
  expect_eq "$sig: name file" "$(cat "$RECOVERY"/*.path)" "$WORK/notes.txt"
  expect_eq "$sig: copy mode" "$(mode "$RECOVERY"/*.ter)" 600
  expect_eq "$sig: name file mode" "$(mode "$RECOVERY"/*.path)" 600
  expect_eq "$sig: folder mode" "$(mode "$RECOVERY")" 700
  expect_eq "$sig: one set (copy, name, owner)" "$(ls "$RECOVERY" | wc -l)" 3
  expect_eq "$sig: terminal given back" "$(grep -o -- '-icanon' "$WORK/stty-after")" ""
done

# A large document's copy is written in the background, as a base and then a journal of what
# changed; the editor closed while one is under way still leaves a copy of everything typed.
rm -rf "$RECOVERY"
seq 1 300000 | sed 's/^/line /' >"$WORK/big.txt"
cp "$WORK/big.txt" "$WORK/big-orig.txt"
start_edit big.txt
wait_ready
wait_for "line 1"
keys X
keys -l YZ
wait_for "XYZline 1"
kill -HUP "$(edit_pid)"
wait_exit 20
expect_eq "large: exit code" "$CODE" 1

# wait_journal SECONDS: waits until the journal holds a record (more than its header's 113 bytes).
wait_journal() {
  local i f
  for ((i = 0; i < $1 * 20; i++)); do
    for f in "$RECOVERY"/*.jnl; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -gt 113 ] && return 0
    done
    sleep 0.05
  done
  fail "the journal never held a record"
  return 1
}

# recovered_is WANT NAME [FILE]: takes the copy back at the question, saves, and compares the
# file (big.txt unless told).
recovered_is() {
  local file=${3:-big.txt}
  start_edit "$file"
  wait_ready
  wait_for "Recover them?" 20
  keys y
  wait_gone "Recover them?" 20
  keys M-f
  wait_for "Save As"
  keys s
  # A save removes the copy.
  local i
  for ((i = 0; i < 400; i++)); do
    compgen -G "$RECOVERY/*.ter" >/dev/null || break
    sleep 0.05
  done
  keys M-f
  wait_for "Save As"
  keys x
  wait_exit 20
  cmp -s "$WORK/$file" "$1" || fail "$2: what was taken back is not what was typed"
}

{
  printf XYZ
  cat "$WORK/big-orig.txt"
} >"$WORK/big-want.txt"
recovered_is "$WORK/big-want.txt" "large, closed"

# Killed outright after a copy, its base and journal give back everything up to that copy.
start_edit big.txt
wait_ready
wait_for "XYZline 1"
keys Q
wait_file "$RECOVERY/*.jnl" 20
keys R
wait_journal 20
kill -KILL "$(edit_pid)"
wait_exit 20
{
  printf QRXYZ
  cat "$WORK/big-orig.txt"
} >"$WORK/big-want.txt"
recovered_is "$WORK/big-want.txt" "large, killed"

# A document of one line of 12 million characters has a journal too: what is typed in the line
# after the first copy goes to the journal as the characters typed, not as the line.
rm -rf "$RECOVERY"
{
  head -c 12000000 /dev/zero | tr '\0' 'a'
  echo
} >"$WORK/line.txt"
start_edit line.txt
wait_ready
wait_for "aaaaaaaa"
keys Q
wait_file "$RECOVERY/*.jnl" 20
base_ino=$(stat -c %i "$RECOVERY"/*.ter)
keys End
keys R
wait_journal 20
kill -KILL "$(edit_pid)"
wait_exit 20
expect_eq "long line: the base was kept" "$(stat -c %i "$RECOVERY"/*.ter)" "$base_ino"
[ "$(stat -c %s "$RECOVERY"/*.jnl)" -lt 1000 ] ||
  fail "long line: the journal holds more than what was typed"
{
  printf Q
  head -c 12000000 /dev/zero | tr '\0' 'a'
  printf 'R\n'
} >"$WORK/line-want.txt"
recovered_is "$WORK/line-want.txt" "long line, killed" line.txt

# The list names a document with a copy.
start_edit big.txt
wait_ready
wait_for "QRXYZline 1"
keys Z
wait_file "$RECOVERY/*.ter" 20
kill -HUP "$(edit_pid)"
wait_exit 20
run_cli /RECOVER
expect_eq "/RECOVER code" "$CODE" 0
expect_eq "/RECOVER list" "$OUT" "Files with changes that were not saved (edit /RECOVER file):
  $WORK/big.txt"

finish
