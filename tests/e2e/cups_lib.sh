# A private CUPS server for the print tests: cupsd on a socket of its own in $WORK/cups, queues
# whose device is a file, so that what reached a printer can be read back. Source it after
# lib.sh; the script must define skip (which ends it with 77) for a machine where cupsd cannot
# run: it needs root, cupsd, lpadmin, lpstat and the pass-through filter gziptoany.

# start_cups: starts the server and points CUPS_SERVER at it; stopped by the script's EXIT trap.
start_cups() {
  [ "$(id -u)" -eq 0 ] || skip "starting cupsd needs root"
  local tool
  for tool in cupsd lpadmin lpr lpstat cupsaccept cupsreject; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [ -x /usr/lib/cups/filter/gziptoany ] || skip "/usr/lib/cups/filter/gziptoany is not installed"
  # cupsd drops to the lp user for filters, which must reach the spooled file.
  chmod 755 "$WORK"
  C=$WORK/cups
  mkdir -p "$C/etc" "$C/spool/tmp" "$C/cache" "$C/state" "$C/log" "$C/out"
  chgrp lp "$C/spool" "$C/spool/tmp" && chmod 710 "$C/spool" && chmod 1770 "$C/spool/tmp"
  cat >"$C/etc/cups-files.conf" <<CONF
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
CONF
  cat >"$C/etc/cupsd.conf" <<CONF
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
CONF
  export CUPS_SERVER=$C/cups.sock
  cupsd -f -c "$C/etc/cupsd.conf" -s "$C/etc/cups-files.conf" &
  cupsd_pid=$!
  trap 'kill $cupsd_pid 2>/dev/null; wait $cupsd_pid 2>/dev/null; cleanup' EXIT
  local i
  for ((i = 0; i < 100; i++)); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    kill -0 $cupsd_pid 2>/dev/null || skip "cupsd would not start"
    sleep 0.05
  done
  lpstat -r 2>/dev/null | grep -q "is running" || skip "cupsd never answered"
}

# add_queue NAME TYPE: a queue that takes documents of the MIME type TYPE (text/plain,
# application/postscript) and writes them unchanged to $C/out/NAME.
add_queue() {
  # A queue without a driver never runs a filter, and cupsd writes a file device only through
  # one: this description sends TYPE through gziptoany, which passes it on unchanged.
  cat >"$C/$1.ppd" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TOFILE.PPD"
*Manufacturer: "Test"
*Product: "(To a file)"
*ModelName: "To a file"
*ShortNickName: "To a file"
*NickName: "To a file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "$2 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
PPD
  lpadmin -p "$1" -E -v "file://$C/out/$1" -P "$C/$1.ppd" 2>/dev/null ||
    skip "lpadmin could not make a queue"
}
