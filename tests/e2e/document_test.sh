# Documents in a real terminal: saving writes the bytes the file was read with, the question about
# unsaved changes appears and acts, a copy left by a closed terminal is offered back, and the file
# dialog lists, moves between folders and patterns, and opens a file.
. "$(dirname "$0")/lib.sh"


# Ctrl+S writes the file back with its own line endings, encoding and final newline.
printf 'alpha\r\nbeta\r\n' >"$WORK/dos.txt"
start_edit dos.txt
wait_for "DOS.TXT"
keys End " one"
wait_for "alpha one"
keys C-s
wait_for "00001:010"
keys M-x
wait_exit
expect_eq "Ctrl+S exit code" "$CODE" 0
expect_eq "Ctrl+S bytes" "$(od -An -c "$WORK/dos.txt" | tr -s ' ')" \
  "$(printf 'alpha one\r\nbeta\r\n' | od -An -c | tr -s ' ')"

printf 'caf\351\n' >"$WORK/latin.txt"
start_edit latin.txt
wait_for "LATIN.TXT"
keys End "!" C-s
keys M-x
wait_exit
expect_eq "code page 437 bytes" "$(od -An -tx1 "$WORK/latin.txt" | tr -s ' ')" \
  "$(printf 'caf\351!\n' | od -An -tx1 | tr -s ' ')"

# The question about unsaved changes: Cancel stays, No leaves without writing, Yes writes.
printf 'text\n' >"$WORK/notes.txt"
start_edit notes.txt
wait_for "NOTES.TXT"
keys x M-x
wait_for "Loaded file is not saved. Save it now?"
keys Escape
wait_gone "Loaded file is not saved. Save it now?"
keys M-x
wait_for "Loaded file is not saved. Save it now?"
keys n
wait_exit
expect_eq "No: exit code" "$CODE" 0
expect_eq "No: stderr" "$ERR" ""
expect_eq "No: file untouched" "$(cat "$WORK/notes.txt")" "text"

start_edit notes.txt
wait_for "NOTES.TXT"
keys y M-x
wait_for "Loaded file is not saved. Save it now?"
keys y
wait_exit
expect_eq "Yes: exit code" "$CODE" 0
expect_eq "Yes: file written" "$(cat "$WORK/notes.txt")" "ytext"
expect_eq "no copy after a normal exit" "$(ls "$RECOVERY" 2>/dev/null)" ""

# A closed terminal leaves a copy; the next start offers it: No deletes it.
start_edit notes.txt
wait_for "NOTES.TXT"
keys z
wait_file "$RECOVERY/*.ter"
kill -HUP "$(edit_pid)"
wait_exit
expect_eq "HUP: exit code" "$CODE" 1
start_edit notes.txt
wait_for "Recover them?"
keys n
wait_for "│ytext"
expect_eq "No deletes the copy" "$(ls "$RECOVERY")" ""
keys M-x
wait_exit
expect_eq "after No: exit code" "$CODE" 0

# Again; this time Yes takes the changes back, marked as changed, and Save writes them.
start_edit notes.txt
wait_for "NOTES.TXT"
keys z
wait_file "$RECOVERY/*.ter"
kill -TERM "$(edit_pid)"
wait_exit
run_cli /RECOVER
expect_eq "/RECOVER lists the file" "$OUT" "Files with changes that were not saved (edit /RECOVER file):
  $WORK/notes.txt"
start_edit notes.txt
wait_for "Recover them?"
keys y
wait_for "│zytext"
expect_eq "Yes leaves the file alone" "$(cat "$WORK/notes.txt")" "ytext"
keys C-s
wait_content "$WORK/notes.txt" "zytext"
keys M-x
wait_exit
expect_eq "recovered and saved: exit code" "$CODE" 0
expect_eq "recovered and saved: file" "$(cat "$WORK/notes.txt")" "zytext"
expect_eq "recovered and saved: no copy" "$(ls "$RECOVERY")" ""

# /RECOVER with the file opens the copy straight away.
start_edit notes.txt
wait_for "NOTES.TXT"
keys w
wait_file "$RECOVERY/*.ter"
kill -HUP "$(edit_pid)"
wait_exit
start_edit /RECOVER notes.txt
wait_for "Recovered: check the text, then Save writes it"
wait_for "│wzytext"
keys M-x
wait_for "Loaded file is not saved. Save it now?"
keys n
wait_exit
expect_eq "/RECOVER file: exit code" "$CODE" 0
expect_eq "/RECOVER file: file untouched" "$(cat "$WORK/notes.txt")" "zytext"

# The file dialog: lists the folder, takes a pattern, goes into a folder, opens a file.
mkdir -p "$WORK/docs/sub"
printf 'one\n' >"$WORK/docs/a.txt"
printf 'two\n' >"$WORK/docs/b.md"
printf 'deep\n' >"$WORK/docs/sub/c.txt"
start_edit docs/a.txt
wait_for "A.TXT"
keys C-o
wait_for "$WORK/docs"
wait_for "b.md"
wait_for "sub"
keys "*.txt" Enter
wait_gone "b.md"
keys "sub" Enter
wait_for "$WORK/docs/sub"
wait_for "c.txt"
keys Tab Enter
wait_for "C.TXT"
wait_for "│deep"
keys M-x
wait_exit
expect_eq "file dialog: exit code" "$CODE" 0

# Save As from the dialog writes a new file under the typed name.
start_edit docs/a.txt
wait_for "A.TXT"
keys M-f a
wait_for "Save As"
keys "copy.txt" Enter
wait_for "COPY.TXT"
keys M-x
wait_exit
expect_eq "Save As: bytes" "$(cat "$WORK/docs/copy.txt")" "one"

finish
