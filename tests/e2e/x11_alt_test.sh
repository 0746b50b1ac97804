# Alt with letters in real terminals as they come, with none of their settings changed: Alt+X
# leaves, Alt+F opens the File menu (its X is Exit). xterm's default sets the eighth bit for Alt
# unless the program asks for an ESC prefix.
. "$(dirname "$0")/x11_lib.sh"
x11_server

printf 'alpha\n' >"$WORK/notes.txt"
for term in $(x11_terminals); do
  for keys in alt+x "alt+f x"; do
    x11_edit "$term" notes.txt || continue
    # shellcheck disable=SC2086
    x11_keys $keys
    x11_wait_exit && expect_eq "$keys leaves with 0" "$CODE" 0
    x11_file_is "$WORK/notes.txt" alpha || fail "$keys changed notes.txt"
    x11_close
  done
done

finish
