# Unsaved changes survive a closed terminal and a killed editor, of a named file, an untitled
# document and piped text: the copies are left in the recovery folder (in the state folder) for
# the user alone, the shell says how to get them back, and the list of copies names them. Two
# editors on one file keep a copy each; a copy left pending at the offer and the new work both
# survive a crash; the first copy of a large document is on disk at once; a damaged copy is
# reported and kept; copies left in the old cache folder are moved; a linked folder is refused.
. "$(dirname "$0")/lib.sh"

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
  expect_eq "$sig: copy" "$(copy_text)" "Xhello"
  grep -qxF "$WORK/notes.txt" "$RECOVERY"/*.path || fail "$sig: the name file does not name the file"
  expect_eq "$sig: copy mode" "$(mode "$RECOVERY"/*.ter)" 600
  expect_eq "$sig: name file mode" "$(mode "$RECOVERY"/*.path)" 600
  expect_eq "$sig: folder mode" "$(mode "$RECOVERY")" 700
  expect_eq "$sig: one set (copy, name)" "$(ls "$RECOVERY" | wc -l)" 2
  expect_eq "$sig: terminal given back" "$(grep -o -- '-icanon' "$WORK/stty-after")" ""
  expect_eq "$sig: nothing in the cache" "$(ls "$XDG_CACHE_HOME/scribbly" 2>/dev/null)" ""
done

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
    compgen -G "$RECOVERY/*.[tj][en][rl]" >/dev/null || break
    sleep 0.05
  done
  keys M-f
  wait_for "Save As"
  keys x
  wait_exit 20
  cmp -s "$WORK/$file" "$1" || fail "$2: what was taken back is not what was typed"
}

# wait_journal SECONDS: waits until a journal holds a record (more than a header's bytes).
wait_journal() {
  local i f
  for ((i = 0; i < $1 * 20; i++)); do
    for f in "$RECOVERY"/*.jnl; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -gt 300 ] && return 0
    done
    sleep 0.05
  done
  fail "the journal never held a record"
  return 1
}

# The first copy of a large document is on disk within a second of the first key, whatever its
# size: a journal on the document's own file, with no copy of the document beside it.
rm -rf "$RECOVERY"
seq 1 300000 | sed 's/^/line /' >"$WORK/big.txt"
cp "$WORK/big.txt" "$WORK/big-orig.txt"
start_edit big.txt
wait_ready
wait_for "line 1"
keys X
start=$(date +%s%N)
wait_file "$RECOVERY/*.jnl" 5
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -lt 1000 ] || fail "large: the first copy took $elapsed ms"
expect_eq "large: no copy of the document" "$(ls "$RECOVERY" | grep -c -e '\.ter$' -e '\.base$')" 0
keys -l YZ
wait_for "XYZline 1"
kill -HUP "$(edit_pid)"
wait_exit 20
expect_eq "large: exit code" "$CODE" 1
[ "$(stat -c %s "$RECOVERY"/*.jnl)" -lt 4096 ] || fail "large: the journal holds more than what was typed"
{
  printf XYZ
  cat "$WORK/big-orig.txt"
} >"$WORK/big-want.txt"
recovered_is "$WORK/big-want.txt" "large, closed"

# Killed outright after a copy, its journal gives back everything up to that copy.
start_edit big.txt
wait_ready
wait_for "XYZline 1"
keys Q
wait_file "$RECOVERY/*.jnl" 20
keys R
wait_journal 20
sleep 1.2
kill -KILL "$(edit_pid)"
wait_exit 20
{
  printf QRXYZ
  cat "$WORK/big-orig.txt"
} >"$WORK/big-want.txt"
recovered_is "$WORK/big-want.txt" "large, killed"

# A document of one line of 12 million characters has a journal too: what is typed in the line
# goes to the journal as the characters typed, not as the line.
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
keys End
keys R
sleep 1.2
kill -KILL "$(edit_pid)"
wait_exit 20
expect_eq "long line: no copy of the line" "$(ls "$RECOVERY" | grep -c -e '\.ter$' -e '\.base$')" 0
[ "$(stat -c %s "$RECOVERY"/*.jnl)" -lt 2000 ] ||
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
wait_file "$RECOVERY/*.jnl" 20
kill -HUP "$(edit_pid)"
wait_exit 20
run_cli /RECOVER
expect_eq "/RECOVER code" "$CODE" 0
expect_eq "/RECOVER list" "$OUT" "Files with changes that were not saved (edit /RECOVER file):
  $WORK/big.txt"
stop_tmux
rm -rf "$RECOVERY"

# second_edit ARGS...: a second editor, in a window of its own (SECOND) beside the first; its exit
# code goes to $WORK/code2.
second_edit() {
  rm -f "$WORK/code2"
  local a cmd="cd '$WORK' && '$EDIT'"
  for a in "$@"; do cmd+=" '$a'"; done
  SECOND=$(tmux -L "$SOCK" new-window -d -t "$SESSION:" -P -F '#{pane_id}' \
    "$cmd 2>'$WORK/stderr2'; echo \$? >'$WORK/code2'; sleep 600")
}
second_text() { tmux -L "$SOCK" capture-pane -p -t "$SECOND"; }
wait_second() {
  local i
  for ((i = 0; i < 100; i++)); do
    second_text | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "second editor never showed: $1"
  second_text | sed 's/^/    | /' >&2
}
# pane_edit PANE: the editor running in that pane.
pane_edit() { pgrep -P "$(tmux -L "$SOCK" display -p -t "$1" '#{pane_pid}')" -f "^$EDIT"; }

# Two editors on one file, both killed: each kept a copy of its own, the list names both, and
# opening the file offers each, the newest first, so both texts come back.
printf 'shared\n' >"$WORK/shared.txt"
start_edit shared.txt
wait_for "SHARED.TXT"
first=$(edit_pid)
keys A
wait_file "$RECOVERY/*.ter"
second_edit shared.txt
wait_second "This file is open in another editor (process $first)."
wait_second "Its unsaved changes and yours are kept apart."
tmux -L "$SOCK" send-keys -t "$SECOND" Enter
wait_second "│shared"
second=$(pane_edit "$SECOND")
sleep 1.1
tmux -L "$SOCK" send-keys -t "$SECOND" B
for ((i = 0; i < 100; i++)); do
  [ "$(ls "$RECOVERY"/*.ter 2>/dev/null | wc -l)" = 2 ] && break
  sleep 0.05
done
expect_eq "two editors: two copies" "$(copy_text | sort)" "$(printf 'Ashared\nBshared')"
kill -KILL "$first" "$second"
wait_exit
stop_tmux
run_cli /RECOVER
expect_eq "two editors: both listed" "$(grep -c "^  $WORK/shared.txt  (written .*: edit /RECOVER [0-9a-f]*-[0-9a-f]*)$" <<<"$OUT")" 2
start_edit shared.txt
wait_for "(1 of 2)"
keys y
wait_for "│Bshared"
keys M-f
wait_for "Save As"
keys x
wait_for "Save it now?"
keys n
wait_exit
start_edit shared.txt
wait_for "Recover them?"
expect_eq "two editors: the other copy is offered alone" "$(screen_text | grep -c '(1 of')" 0
keys y
wait_for "│Ashared"
keys C-s
wait_content "$WORK/shared.txt" "Ashared"
keys M-x
wait_exit
expect_eq "two editors: nothing left" "$(ls "$RECOVERY")" ""

# Cancel at the offer keeps the old copy, and the new work gets a copy of its own: after a crash
# both are there, and the next start offers both.
printf 'base\n' >"$WORK/cancel.txt"
changed_then KILL cancel.txt
start_edit cancel.txt
wait_for "Recover them?"
screen_text | grep -q "The copy was written today at [0-2][0-9]:[0-5][0-9]\." ||
  fail "cancel: the offer does not say when the copy was written"
keys F1
wait_for "HELP: Recovery"
keys Escape
wait_for "Recover them?"
keys Escape
wait_gone "Recover them?"
keys N
wait_for "│Nbase"
for ((i = 0; i < 100; i++)); do
  [ "$(ls "$RECOVERY"/*.ter | wc -l)" = 2 ] && break
  sleep 0.05
done
kill -KILL "$(edit_pid)"
wait_exit
expect_eq "cancel then a crash: both copies" "$(copy_text | sort)" "$(printf 'Nbase\nXbase')"
start_edit cancel.txt
wait_for "(1 of 2)"
keys n
wait_for "(2 of 2)"
keys y
wait_for "│Xbase"
keys M-x
wait_for "Save it now?"
keys n
wait_exit
stop_tmux
rm -rf "$RECOVERY"

# An untitled document and piped text have copies too: a closed terminal says how to get them
# back, ends with 1, and the list shows them with their first lines.
start_edit
wait_ready
keys -l "typed into nothing"
wait_file "$RECOVERY/untitled.*.ter"
kill -HUP "$(edit_pid)"
wait_exit
expect_eq "untitled: exit code" "$CODE" 1
id=$(sed -n 's/^edit: the changes were not saved: edit \/RECOVER \(untitled-[0-9a-f]*\) gets them back$/\1/p' <<<"$ERR")
[ -n "$id" ] || fail "untitled: the message does not say how to get the changes back: $ERR"
cat >"$WORK/piped.sh" <<EOF
cd '$WORK'
printf 'piped line\nand more\n' | '$EDIT' - 2>'$WORK/stderr'
echo \$? >'$WORK/code'
sleep 600
EOF
rm -f "$WORK/code"
new_session bash "$WORK/piped.sh"
wait_ready
wait_for "piped line"
for ((i = 0; i < 100; i++)); do
  [ "$(ls "$RECOVERY"/untitled.*.ter | wc -l)" = 2 ] && break
  sleep 0.05
done
kill -HUP "$(edit_pid)"
wait_exit
expect_eq "piped: exit code" "$CODE" 1
piped=$(sed -n 's/^edit: the changes were not saved: edit \/RECOVER \(untitled-[0-9a-f]*\) gets them back$/\1/p' <<<"$ERR")
[ -n "$piped" ] && [ "$piped" != "$id" ] || fail "piped: the message does not say how to get the text back: $ERR"
run_cli /RECOVER
grep -qE "^  untitled, started [0-9-]+ [0-9:]+: typed into nothing  \(edit /RECOVER $id\)$" <<<"$OUT" ||
  fail "untitled: not listed: $OUT"
grep -qE "^  untitled, started [0-9-]+ [0-9:]+: piped line  \(edit /RECOVER $piped\)$" <<<"$OUT" ||
  fail "piped: not listed: $OUT"
for which in "$id:typed into nothing" "$piped:piped line"; do
  start_edit /RECOVER "${which%%:*}"
  wait_for "Recovered: check the text, then Save writes it"
  wait_for "│${which#*:}"
  wait_for "Untitled"
  keys M-x
  wait_for "Save it now?"
  keys n
  wait_exit
  expect_eq "${which#*:}: taken back and left" "$CODE" 0
done
expect_eq "untitled: nothing left" "$(ls "$RECOVERY")" ""

# A damaged copy is reported at the start, set aside under another name, listed, and never
# written over.
printf 'good\n' >"$WORK/damaged.txt"
changed_then KILL damaged.txt
copy=$(ls "$RECOVERY"/*.ter)
printf 'Y' | dd of="$copy" bs=1 seek=1 conv=notrunc 2>/dev/null
start_edit damaged.txt
wait_for "The recovery copy of $WORK/damaged.txt is damaged:"
wait_for "its copy is cut short or was changed."
wait_for "It is kept as"
keys Enter
wait_for "│good"
run_cli /RECOVER
expect_eq "damaged: listed" "$(grep -c "^  $WORK/damaged.txt  (damaged; kept as $RECOVERY/.*\.damaged\.ter)$" <<<"$OUT")" 1
keys Z
wait_for "│Zgood"
keys M-x
wait_for "Save it now?"
keys n
wait_exit
expect_eq "damaged: kept as it was" "$(ls "$RECOVERY"/*.damaged.ter | wc -l)" 1
expect_eq "damaged: its bytes untouched" "$(head -c 2 "$RECOVERY"/*.damaged.ter)" "XY"
rm -rf "$RECOVERY"

# A journal cut by damage says how many later changes could not be read, and gives the text
# before them only when asked to.
cp "$WORK/big-orig.txt" "$WORK/big.txt"
start_edit big.txt
wait_ready
wait_for "line 1"
for k in 1 2 3; do
  keys "$k"
  sleep 1.1
done
wait_for "│123line 1"
kill -KILL "$(edit_pid)"
wait_exit
journal=$(ls "$RECOVERY"/*.jnl)
# A byte in the second of its three records (each begins with a mark, 1E "sr3").
marks=($(grep -obUaP '\x1esr3' "$journal" | cut -d: -f1))
expect_eq "journal: three records" "${#marks[@]}" 3
printf '\377' | dd of="$journal" bs=1 seek=$((marks[1] + 20)) conv=notrunc 2>/dev/null
start_edit big.txt
wait_for "The recovery copy of $WORK/big.txt is damaged:" 20
wait_for "2 later changes could not be read."
wait_for "Recover the changes before them?"
keys y
wait_gone "Recover the changes before them?" 20
wait_for "│1line 1"
keys M-x
wait_for "Save it now?"
keys n
wait_exit
rm -rf "$RECOVERY"

# Copies that older editors left in the cache folder are moved to the state folder, and offered.
printf 'cached\n' >"$WORK/cached.txt"
stem=$(printf '%s' "$WORK/cached.txt" | sha256sum | cut -c1-32)
mkdir -p "$XDG_CACHE_HOME/scribbly/recovery"
chmod 700 "$XDG_CACHE_HOME/scribbly/recovery"
printf '%s' "$WORK/cached.txt" >"$XDG_CACHE_HOME/scribbly/recovery/$stem.path"
printf 'older editor\n' >"$XDG_CACHE_HOME/scribbly/recovery/$stem.ter"
printf '999999999 1' >"$XDG_CACHE_HOME/scribbly/recovery/$stem.owner"
start_edit cached.txt
wait_for "Recover them?"
keys y
wait_for "│older editor"
expect_eq "moved: nothing left in the cache" "$(ls "$XDG_CACHE_HOME/scribbly/recovery")" ""
keys M-x
wait_for "Save it now?"
keys n
wait_exit
stop_tmux
rm -rf "$RECOVERY"

# A recovery folder that is a link is refused, with a message, and its target left alone.
mkdir -p "$WORK/elsewhere" "$XDG_STATE_HOME/scribbly"
chmod 755 "$WORK/elsewhere"
ln -s "$WORK/elsewhere" "$RECOVERY"
printf 'linked\n' >"$WORK/linked.txt"
start_edit linked.txt
wait_for "LINKED.TXT"
keys L
wait_for "Can't keep a copy of the changes: a symbolic link, not followed"
keys M-x
wait_for "Save it now?"
keys n
wait_exit
expect_eq "linked: target untouched" "$(ls -A "$WORK/elsewhere")" ""
expect_eq "linked: target's mode kept" "$(mode "$WORK/elsewhere")" 755
run_cli /RECOVER
expect_eq "linked: /RECOVER fails" "$CODE" 1
expect_eq "linked: /RECOVER says why" "$ERR" \
  "edit /RECOVER: $RECOVERY: a symbolic link, not followed"
rm -f "$RECOVERY"

finish
