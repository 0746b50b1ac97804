# Save As, Replace, Find Next and Find Previous by their keys in real terminals, as X key events. Where the terminal can tell
# Ctrl+Shift+S from Ctrl+S and Ctrl+H from Backspace (xterm through modifyOtherKeys, kitty through
# its keyboard protocol) those keys work; elsewhere Ctrl+K,S and Ctrl+R do, and no Save As writes
# over the file that was open.
. "$(dirname "$0")/x11_lib.sh"
x11_server

# save_as_key TERMINAL, replace_key TERMINAL: the keys for them there. kitty keeps Ctrl+Shift+S for
# itself (it pastes the primary selection), so Ctrl+K,S is the one that reaches the editor.
save_as_key() { [ "$1" = xterm ] && echo ctrl+shift+s || echo "ctrl+k s"; }
replace_key() { [[ "$1" == @(xterm|kitty) ]] && echo ctrl+h || echo ctrl+r; }

for term in $(x11_terminals); do
  # Save As: the changed text goes to the new name; the file that was open keeps what it had.
  printf 'alpha\nbeta\n' >"$WORK/notes.txt"
  rm -f "$WORK/other.txt"
  x11_edit "$term" notes.txt || continue
  x11_type_seen 2 1 "new "
  # shellcheck disable=SC2046
  x11_keys $(save_as_key "$term")
  # The File Name field starts with the old name selected: typing replaces it.
  x11_type other.txt
  x11_keys Return
  x11_wait_file "$WORK/other.txt" $'new alpha\nbeta'
  x11_file_is "$WORK/notes.txt" $'alpha\nbeta' || fail "Save As wrote over notes.txt"
  x11_close

  # Replace: "two" becomes "2" through Find and Verify, Replace, and OK on "Change complete".
  printf 'one two\n' >"$WORK/replace.txt"
  x11_edit "$term" replace.txt || continue
  x11_type_seen 2 1 "x"
  # shellcheck disable=SC2046
  x11_keys $(replace_key "$term")
  x11_type two
  x11_keys Tab
  x11_type 2
  x11_keys Return Return Return ctrl+s
  x11_wait_file "$WORK/replace.txt" "xone 2"
  x11_close

  # Find Next and Find Previous, as each terminal sends F3 and Shift+F3 (urxvt: ESC [ 25 ~): Find
  # selects the first x, F3 the second, Shift+F3 the first again, which the P typed replaces.
  printf 'a x b x c\n' >"$WORK/find.txt"
  x11_edit "$term" find.txt || continue
  x11_keys ctrl+f x Return F3 shift+F3 P ctrl+s
  x11_wait_file "$WORK/find.txt" "a P b x c"
  x11_close
done

finish
