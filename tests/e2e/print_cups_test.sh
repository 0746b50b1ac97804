# File > Print through the real lpr of CUPS: a private cupsd with one queue whose device is a file,
# made the default destination, so that what the editor hands to lpr can be read back byte for
# byte, a short document and one of megabytes. Skipped (exit 77) where cupsd, lpr or the pass-through filter are missing or cupsd will
# not start.
. "$(dirname "$0")/lib.sh"

skip() {
  echo "skipped: $*"
  exit 77
}

. "$(dirname "$0")/cups_lib.sh"
start_cups
add_queue textfile text/plain
lpadmin -d textfile || skip "lpadmin could not set the default destination"

# Past the first kilobyte (which CUPS reads to guess the type), with UTF-8 and a tab.
{
  printf 'Grüße aus dem Editor\tmit Tab\n'
  for i in $(seq 1 60); do echo "line $i of the printed document"; done
  printf 'last line\n'
} >"$WORK/doc.txt"
# The editor prints the document's text, whose last line has no line feed after it.
head -c -1 "$WORK/doc.txt" >"$WORK/want.txt"

# printed_is WHAT SECONDS: the printer's output file appears within SECONDS and, once CUPS has
# written all of it, equals want.txt; the editor reported no failure.
printed_is() {
  wait_file "$C/out/textfile" "$2"
  for ((i = 0; i < $2 * 20; i++)); do
    cmp -s "$C/out/textfile" "$WORK/want.txt" && break
    sleep 0.05
  done
  cmp "$C/out/textfile" "$WORK/want.txt" >/dev/null ||
    fail "$1 differs: $(cmp "$C/out/textfile" "$WORK/want.txt" 2>&1)"
  screen_text | grep -qF "Printing failed" && fail "the editor reported a failure: $(screen_text)"
}

start_edit doc.txt
wait_ready
wait_for "Grüße aus dem Editor" || { finish; exit; }
keys C-p
wait_for "Complete Document"
keys Enter
wait_gone "Complete Document"
printed_is "the printed text" 10

# A queue that refuses jobs: lpr fails, and the editor says so with what lpr wrote.
cupsreject textfile 2>/dev/null || fail "cupsreject failed"
keys C-p
wait_for "Complete Document"
keys Enter
wait_for "Printing failed"
screen_text | grep -qi "not accepting" || fail "lpr's own message is not shown: $(screen_text)"
keys Enter
wait_gone "Printing failed"

keys C-q
wait_exit
expect_eq "exit code" "$CODE" 0

# A document of 5 MB reaches the printer whole, handed over to lpr in steps.
cupsaccept textfile 2>/dev/null || fail "cupsaccept failed"
awk 'BEGIN { for (i = 1; i <= 80000; i++)
  printf "%08d The quick brown fox jumps over the lazy dog, 012345678\n", i }' >"$WORK/big.txt"
head -c -1 "$WORK/big.txt" >"$WORK/want.txt"
rm -f "$C/out/textfile"
stop_tmux
start_edit big.txt
wait_ready
wait_for "│00000001 The quick" 20 || { finish; exit; }
keys C-p
wait_for "Complete Document"
keys Enter
printed_is "the large printed text" 30
keys C-q
wait_exit
expect_eq "exit code" "$CODE" 0
finish
