# The Windows build's saves under Wine, in Wine's console in a tmux pane: a hidden file and a
# read-only one stay so after a save, Save As onto a read-only file asks before it writes and
# leaves the file read-only, and a file past MAX_PATH and one on a network path (\\server\share,
# which Wine finds in dosdevices/unc) open and save. Wine keeps the hidden attribute in the
# file's user.DOSATTRIB attribute and the read-only one as the write bits, so both are read here
# from the Linux side. Only outcomes are checked: the pane does not show Wine's console in its
# places (see console_wine.sh); the words are the unit tests'.
# Run by scripts/test-windows as `bash files_wine.sh PATH_TO_EDIT_EXE`, with WINEPREFIX set up.
exe=${1:?usage: files_wine.sh PATH_TO_EDIT_EXE}
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
wine=$(command -v wine64 || command -v wine)
runner=$(mktemp -d)
cat >"$runner/edit" <<WRAP
#!/bin/sh
export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
exec '$wine' '$exe' "\$@"
WRAP
chmod +x "$runner/edit"
set -- "$runner/edit"
. "$(dirname "$0")/lib.sh"
unc="$WINEPREFIX/dosdevices/unc"
trap 'cleanup; rm -rf "$runner" "$unc/edit-e2e-$$"' EXIT

# dosattrib FILE: the DOS attributes Wine keeps for the file, as a number (0 when none).
dosattrib() {
  python3 -c 'import os, sys
try:
    print(int(os.getxattr(sys.argv[1], "user.DOSATTRIB").split(b"\0")[0], 16))
except OSError:
    print(0)' "$1"
}

# wine_path FILE: the file's name under Wine (Z: is the root of the Linux files).
wine_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# saved_is FILE WANT: waits until FILE holds the bytes WANT (printf format).
saved_is() {
  local want i
  want=$(printf "$2" | od -c)
  for ((i = 0; i < 200; i++)); do
    [ "$(od -c "$1" 2>/dev/null)" = "$want" ] && return 0
    sleep 0.05
  done
  expect_eq "saved bytes of $(basename "$1")" "$(od -c "$1")" "$want"
}

# edit_and_save FILE: opens FILE, types "+" before its text, saves with Ctrl+S and leaves.
edit_and_save() {
  start_edit "$1"
  wait_for "00001:001" 30 || return 1
  keys -l "+"
  keys C-s
}

leave() {
  sleep 0.5
  keys M-x
  wait_exit 20
  expect_eq "exit code ($1)" "$CODE" 0
}

# A hidden file stays hidden.
printf 'alpha\r\n' >"$WORK/hidden.txt"
setfattr_ok=$(python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", b"0x2"); print(1)' \
  "$WORK/hidden.txt" 2>/dev/null)
[ "$setfattr_ok" = 1 ] || echo "the file system keeps no user attributes: the hidden file is not checked"
edit_and_save hidden.txt
saved_is "$WORK/hidden.txt" '+alpha\r\n'
leave "hidden file"
if [ "$setfattr_ok" = 1 ]; then
  expect_eq "still hidden" "$(($(dosattrib "$WORK/hidden.txt") & 2))" 2
fi

# A read-only file stays read-only. (Wine lets root write one, so it opens for editing here.)
printf 'alpha\r\n' >"$WORK/locked.txt"
chmod 444 "$WORK/locked.txt"
edit_and_save locked.txt
saved_is "$WORK/locked.txt" '+alpha\r\n'
leave "read-only file"
expect_eq "still read-only" "$(mode "$WORK/locked.txt")" 444

# Save As onto a read-only file: No leaves it, Yes writes it and it stays read-only.
printf 'other\r\n' >"$WORK/target.txt"
chmod 444 "$WORK/target.txt"
printf 'mine\r\n' >"$WORK/mine.txt"
start_edit mine.txt
wait_for "00001:001" 30
for answer in n y; do
  keys C-k s
  sleep 1
  keys -l "$(wine_path "$WORK/target.txt")"
  keys Enter
  sleep 1
  keys "$answer"
  sleep 1
  [ "$answer" = n ] && expect_eq "No leaves the read-only file" "$(cat "$WORK/target.txt")" \
    "$(printf 'other\r\n')"
done
saved_is "$WORK/target.txt" 'mine\r\n'
expect_eq "written over, still read-only" "$(mode "$WORK/target.txt")" 444
leave "Save As"

# A path longer than MAX_PATH.
long=$WORK
for c in a b c d e; do long=$long/$(printf "%060d" 0 | tr 0 "$c"); done
mkdir -p "$long"
printf 'deep\r\n' >"$long/notes.txt"
[ ${#long} -gt 300 ] || fail "the path is only ${#long} characters long"
edit_and_save "$(wine_path "$long/notes.txt")"
saved_is "$long/notes.txt" '+deep\r\n'
leave "long path"

# A network path.
mkdir -p "$unc/edit-e2e-$$" "$WORK/share"
ln -s "$WORK/share" "$unc/edit-e2e-$$/share"
printf 'shared\r\n' >"$WORK/share/notes.txt"
edit_and_save "\\\\edit-e2e-$$\\share\\notes.txt"
saved_is "$WORK/share/notes.txt" '+shared\r\n'
leave "network path"
finish
