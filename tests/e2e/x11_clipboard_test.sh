# The X selections with real terminals: a paste of several lines with the terminal's own paste key
# (Shift+Insert pastes the primary selection in xterm, rxvt-unicode and st) lands as it was, and
# Copy reaches the X clipboard, where another program (xclip) reads it.
. "$(dirname "$0")/x11_lib.sh"
command -v xclip >/dev/null || {
  fail "xclip is not installed (scripts/install-deps test installs it)"
  finish
}
x11_server

for term in $(x11_terminals); do
  # Indents and tabs come through untouched, with no line's indent added to the next one.
  printf 'start:\nend\n' >"$WORK/paste.txt"
  x11_edit "$term" paste.txt || continue
  x11_set_selection primary $'one\n\ttwo\n  three'
  x11_keys End shift+Insert ctrl+s
  x11_wait_file "$WORK/paste.txt" $'start:one\n\ttwo\n  three\nend'
  x11_close

  printf 'alpha\nbeta\ngamma\n' >"$WORK/copy.txt"
  x11_edit "$term" copy.txt || continue
  x11_set_selection clipboard "not yet"
  # A selection across lines is of whole lines, each with its line feed.
  x11_keys shift+Down shift+Down ctrl+c
  x11_until 5 "Copy never reached the X clipboard" x11_selection_is clipboard $'alpha\nbeta\n' ||
    x11_selection clipboard | sed 's/^/    the clipboard: /' >&2
  x11_close
done

finish
