# File > Print through the real lpr of CUPS: a private cupsd with one queue whose device is a file,
# made the default destination, so that what the editor hands to lpr can be read back byte for
# byte, a short document and one of megabytes. Skipped (exit 77) where cupsd, lpr or the pass-through filter are missing or cupsd will
# not start.
. "$(dirname "$0")/lib.sh"

skip() {
  echo "skipped: $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "starting cupsd needs root"
for tool in cupsd lpadmin lpr lpstat; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
filter=/usr/lib/cups/filter/gziptoany
[ -x "$filter" ] || skip "$filter is not installed"

# cupsd drops to the lp user for filters, which must reach the spooled file.
chmod 755 "$WORK"
C=$WORK/cups
mkdir -p "$C/etc" "$C/spool/tmp" "$C/cache" "$C/state" "$C/log" "$C/out"
chgrp lp "$C/spool" "$C/spool/tmp" && chmod 710 "$C/spool" && chmod 1770 "$C/spool/tmp"
cat >"$C/etc/cups-files.conf" <<EOF
ServerRoot $C/etc
RequestRoot $C/spool
TempDir $C/spool/tmp
CacheDir $C/cache
StateDir $C/state
ErrorLog $C/log/error_log
AccessLog $C/log/access_log
PageLog $C/log/page_log
FileDevice Yes
User lp
Group lp
SystemGroup root
EOF
cat >"$C/etc/cupsd.conf" <<EOF
Listen $C/cups.sock
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
# A queue without a driver never runs a filter, and cupsd writes a file device only through one:
# this description sends plain text through gziptoany, which passes it on unchanged.
cat >"$C/text.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TEXTFILE.PPD"
*Manufacturer: "Test"
*Product: "(Text to file)"
*ModelName: "Text to file"
*ShortNickName: "Text to file"
*NickName: "Text to file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "text/plain 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
EOF

export CUPS_SERVER=$C/cups.sock
cupsd -f -c "$C/etc/cupsd.conf" -s "$C/etc/cups-files.conf" &
cupsd_pid=$!
trap 'kill $cupsd_pid 2>/dev/null; wait $cupsd_pid 2>/dev/null; cleanup' EXIT
for ((i = 0; i < 100; i++)); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 $cupsd_pid 2>/dev/null || skip "cupsd would not start"
  sleep 0.05
done
lpstat -r 2>/dev/null | grep -q "is running" || skip "cupsd never answered"
lpadmin -p textfile -E -v "file://$C/out/printed.txt" -P "$C/text.ppd" 2>/dev/null ||
  skip "lpadmin could not make a queue"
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
  wait_file "$C/out/printed.txt" "$2"
  for ((i = 0; i < $2 * 20; i++)); do
    cmp -s "$C/out/printed.txt" "$WORK/want.txt" && break
    sleep 0.05
  done
  cmp "$C/out/printed.txt" "$WORK/want.txt" >/dev/null ||
    fail "$1 differs: $(cmp "$C/out/printed.txt" "$WORK/want.txt" 2>&1)"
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
rm -f "$C/out/printed.txt"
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
