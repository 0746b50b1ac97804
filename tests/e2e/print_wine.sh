# File > Print in the Windows build, under Wine, through the Windows print spooler: Wine's spooler
# hands the pages that GDI drew to a private CUPS server, whose queues write what they get to
# files, as the PostScript of Wine's printer driver. The text read back from it (ps_text.py) is the
# document's, laid out on pages: tabs to every eighth column, a long line going on in the next, a
# form feed starting a page. Printed to the default printer, to the one the settings name, and to
# one they name that is not there.
# Run by scripts/test-windows as `bash print_wine.sh PATH_TO_EDIT_EXE`, with WINEPREFIX set up.
# Skipped (exit 77) where a private cupsd cannot run (see cups_lib.sh).
exe=${1:?usage: print_wine.sh PATH_TO_EDIT_EXE}
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
wine=$(command -v wine64 || command -v wine)
runner=$(mktemp -d)
set -- "$runner/edit"
. "$(dirname "$0")/lib.sh"
trap 'cleanup; rm -rf "$runner"' EXIT
skip() {
  echo "skipped: $*"
  exit 77
}
. "$(dirname "$0")/cups_lib.sh"
start_cups
trap 'kill $cupsd_pid 2>/dev/null; wait $cupsd_pid 2>/dev/null; cleanup; rm -rf "$runner"' EXIT
add_queue office application/postscript
add_queue other application/postscript
lpadmin -d office || skip "lpadmin could not set the default destination"
# lib.sh starts its argument in the pane: a wrapper that carries Wine's settings there, and the
# CUPS server that Wine's spooler is to reach.
cat >"$runner/edit" <<WRAP
#!/bin/sh
export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export CUPS_SERVER='$CUPS_SERVER'
exec '$wine' '$exe' "\$@"
WRAP
chmod +x "$runner/edit"
settings="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/scribbly"
mkdir -p "$settings"
rm -f "$settings/scribbly.ini"

long=$(printf 'word%03d ' $(seq 1 60))
{
  printf 'Gr\xc3\xbc\xc3\x9fe aus dem Editor\tmit Tab\n'
  printf 'a\tb\tc\n'
  printf '%s\n' "$long"
  for i in $(seq 1 70); do echo "line $i of the printed document"; done
  printf '\fafter the form feed\n'
  printf 'last line\n'
} >"$WORK/doc.txt"

# printed QUEUE WHAT: waits until CUPS has written the job to the queue's file and it ends as
# PostScript ends; its text goes to $WORK/QUEUE.txt.
printed() {
  local out=$C/out/$1 i
  for ((i = 0; i < 600; i++)); do
    [ -s "$out" ] && tail -c 200 "$out" | grep -q "%%EOF" && break
    sleep 0.05
  done
  [ -s "$out" ] || {
    fail "$2: nothing reached the queue $1"
    return 1
  }
  python3 "$(dirname "$0")/ps_text.py" "$out" >"$WORK/$1.txt"
}

# print_now: File > Print of the whole document. Wine's console draws into the pane in pieces
# that do not keep their places (see console_wine.sh), so nothing is read off the screen: the
# console holds the keys until the dialog reads them.
print_now() {
  keys C-p
  sleep 0.5
  keys Enter
}

start_edit doc.txt
wait_for "00001:001" 30 || { finish; exit; }
sleep 1
print_now
if printed office "the default printer"; then
  grep -a -q "^%%Title: doc.txt" "$C/out/office" || fail "the job is not named after the document"
  # The text as the pages hold it, with the lines of the document, the long one cut where it
  # passes the page's width (which the first of its pieces shows), and a page after the form feed.
  python3 - "$WORK/doc.txt" "$WORK/office.txt" <<'PY' || fail "the printed pages differ: $(head -c 2000 "$WORK/office.txt")"
import sys
doc = open(sys.argv[1], encoding="utf-8").read()
got = open(sys.argv[2], encoding="utf-8").read().splitlines()
runs = [l for l in got if not l.startswith("page ")]
width = max(len(r) for r in runs)
want, page, row = [], 1, 0
lines_per_page = None
for block_no, block in enumerate(doc.rstrip("\n").split("\f")):
    if block_no:
        page, row = page + 1, 0
    for line in block.split("\n"):
        out = ""
        for c in line:
            out += " " * (8 - len(out) % 8) if c == "\t" else c
        while True:
            want.append((page, out[:width]))
            out = out[width:]
            if not out:
                break
wanted_runs = [t for _, t in want if t]
if runs != wanted_runs:
    for i, (a, b) in enumerate(zip(runs, wanted_runs)):
        if a != b:
            print(f"run {i}: got {a!r}, want {b!r}")
            break
    print(f"{len(runs)} runs, {len(wanted_runs)} wanted")
    sys.exit(1)
# Pages: the form feed's line begins one; before it, full pages of one size.
pages, n = [], 0
for l in got:
    if l.startswith("page "):
        pages.append([])
    else:
        pages[-1].append(l)
if not pages[-1] or pages[-1][0] != "after the form feed":
    print("the form feed did not start a page:", pages[-1][:1])
    sys.exit(1)
if len(pages) < 3 or len(set(len(p) for p in pages[:-2])) != 1:
    print("pages of", [len(p) for p in pages])
    sys.exit(1)
if width >= len(open(sys.argv[1], encoding="utf-8").read().split("\n")[2]):
    print("the long line was not cut:", width)
    sys.exit(1)
PY
fi
# The printer the settings name, read at the moment of printing.
printf '[Scribbly]\r\nPrinter=other\r\n' >"$settings/scribbly.ini"
print_now
printed other "the printer the settings name" &&
  { grep -q "^after the form feed$" "$WORK/other.txt" || fail "the named printer got other text"; }

# One they name that is not there: nothing is printed, on that printer or another, and the
# editor says so in a box (the unit tests read its words) that Enter closes; Alt+X then ends the
# editor, which a document changed by an Enter in the text would keep asking about.
printf '[Scribbly]\r\nPrinter=Nowhere\r\n' >"$settings/scribbly.ini"
before=$(cat "$C/out/office" "$C/out/other" 2>/dev/null | md5sum)
print_now
sleep 3
keys Enter
sleep 1
expect_eq "nothing printed for a printer that is not there" \
  "$(cat "$C/out/office" "$C/out/other" 2>/dev/null | md5sum)" "$before"

keys M-x
wait_exit 20
expect_eq "exit code" "$CODE" 0
finish
