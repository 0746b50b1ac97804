# The Windows build in Wine's console, in a tmux pane: edit.exe opens the console device, draws,
# takes typed keys, Ctrl+S and Alt+X from the console's key records, saves, and ends in order.
# Run by scripts/test-windows as `bash console_wine.sh PATH_TO_EDIT_EXE`, with WINEPREFIX set up.
# Wine's console keeps the VT output as text in its buffer and draws that buffer into the pane,
# cut into rows and with the blanks at row ends dropped, so the pane shows words of the screen in
# the wrong places: only words are checked here. The layout is checked cell by cell by
# tests/wincheck (a pseudo console, and the recording replayed).
exe=${1:?usage: console_wine.sh PATH_TO_EDIT_EXE}
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
wine=$(command -v wine64 || command -v wine)
runner=$(mktemp -d)
# lib.sh starts its argument in the pane: a wrapper that carries Wine's settings there.
cat >"$runner/edit" <<WRAP
#!/bin/sh
export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
exec '$wine' '$exe' "\$@"
WRAP
chmod +x "$runner/edit"
set -- "$runner/edit"
. "$(dirname "$0")/lib.sh"
trap 'cleanup; rm -rf "$runner"' EXIT

printf 'alpha\r\nbeta\r\n' >"$WORK/notes.txt"
start_edit notes.txt
wait_for "Scribbly" 30
wait_for "00001:001"
keys Right Right M-x
wait_exit 20
expect_eq "exit code" "$CODE" 0
expect_eq "no message" "$ERR" ""
expect_eq "file untouched" "$(od -c "$WORK/notes.txt")" "$(printf 'alpha\r\nbeta\r\n' | od -c)"

# Typed text saved with Ctrl+S keeps the file's CRLF line ends, in a file whose name is outside
# the ANSI code page.
printf 'alpha\r\nbeta\r\n' >"$WORK/заметки.txt"
start_edit заметки.txt
wait_for "00001:001" 30
keys Right Right
keys -l "+é"
keys C-s
want=$(printf 'al+\303\251pha\r\nbeta\r\n' | od -c)
for ((i = 0; i < 200; i++)); do
  [ "$(od -c "$WORK/заметки.txt")" = "$want" ] && break
  sleep 0.05
done
expect_eq "saved bytes" "$(od -c "$WORK/заметки.txt")" "$want"
keys M-x
wait_exit 20
expect_eq "exit code after saving" "$CODE" 0
finish
