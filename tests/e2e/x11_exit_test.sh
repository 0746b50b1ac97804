# What a real terminal is left with after edit, by Exit and by SIGTERM: the same line settings
# (stty), the same modes as before where the terminal reports them (DECRQM: the cursor shown, no
# mouse reports, no bracketed paste, cursor and keypad keys as before, xterm's Alt setting; DECRQSS:
# the cursor's style), and, whatever the terminal reports, what it sends is plain again: a paste
# without brackets, a click without a mouse report, the cursor keys and Ctrl+letters in their
# usual form; and the cursor is drawn.
. "$(dirname "$0")/x11_lib.sh"
command -v xclip >/dev/null || {
  fail "xclip is not installed (scripts/install-deps test installs it)"
  finish
}
x11_server

# sent: what the terminal has sent since edit ended, with the control characters shown.
sent() { cat -v "$WORK/after-bytes" 2>/dev/null; }
sent_ends() { [[ "$(sent)" == *z ]]; }

printf 'alpha\n' >"$WORK/notes.txt"
for term in $(x11_terminals); do
  for way in exit TERM; do
    x11_edit "$term" notes.txt || continue
    # A change, overtype (a cursor of its own) and a click: every mode edit sets is in use.
    x11_type_seen 2 1 x
    x11_keys Insert
    x11_click 1 5 10
    if [ "$way" = exit ]; then
      x11_keys ctrl+q n
      want=0
    else
      kill -TERM "$(cat "$WORK/edit.pid")"
      want=1
    fi
    x11_wait_exit 5 || {
      x11_close
      continue
    }
    expect_eq "$way: exit code" "$CODE" "$want"
    expect_eq "$way: stty" "$(cat "$WORK/stty-after")" "$(cat "$WORK/stty-before")"
    # A terminal that answers no query (st) has nothing to compare here.
    expect_eq "$way: the modes the terminal reports" "$(cat "$WORK/modes-after")" \
      "$(cat "$WORK/modes-before")"
    x11_until 3 "$way: the cursor is not drawn after edit" x11_cursor_shown

    x11_set_selection primary P
    x11_keys shift+Insert
    x11_click 1 5 10
    x11_keys Up KP_Up ctrl+a
    x11_type z
    x11_until 5 "$way: the z typed after edit never came" sent_ends
    expect_eq "$way: what the terminal sends after edit" "$(sent)" 'P^[[A^[[A^Az'
    x11_close
  done
done

finish
