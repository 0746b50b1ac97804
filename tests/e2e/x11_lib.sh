# Helpers for the end-to-end tests in real terminal emulators (xterm, rxvt-unicode, st, kitty)
# under a virtual X server of the script's own: keys and clicks go in as X events through xdotool,
# the way a keyboard and a mouse would send them, and every check waits for a state it can see: a
# file on disk, an X selection, the editor's exit, or the window's pixels. Source it; $EDIT is the
# binary.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
X11_HELPER="python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x11_helper.py"

for tool in Xvfb xterm xdotool xwd; do
  command -v "$tool" >/dev/null || {
    echo "skipped: needs Xvfb, xterm, xdotool and xwd (scripts/install-deps test installs them)"
    exit 77
  }
done

# Nothing of the caller's desktop: a clipboard tool must reach this server, and the terminals read
# no resources but their own defaults (HOME is the test's own, and Xvfb has none on its root).
unset WAYLAND_DISPLAY XENVIRONMENT XAUTHORITY
# Nor what the caller's own terminal says of itself, which would stand for the terminal under test.
unset COLORTERM TERM_PROGRAM TERM_PROGRAM_VERSION VTE_VERSION KITTY_WINDOW_ID STY WT_SESSION \
  NO_COLOR
export LC_ALL=C.UTF-8
X11_PIDS=()
X11_COLS=80
X11_ROWS=25
X11_GEOM=""
X11_TERM=""

x11_cleanup() {
  local p
  for p in "${X11_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${X11_PIDS[@]}"; do wait "$p" 2>/dev/null; done
  cleanup
}
trap x11_cleanup EXIT

# A failure keeps a picture of the window, which says more than any message about what went wrong.
fail() {
  echo "FAIL${X11_TERM:+ ($X11_TERM)}: $*" >&2
  failures=$((failures + 1))
  if [ -n "$X11_GEOM" ]; then
    local shot="${EDIT_E2E_SHOTS:-${TMPDIR:-/tmp}}/edit-$(basename "$0" .sh)-$$-$failures.png"
    $X11_HELPER "$X11_GEOM" png "$shot" 2>/dev/null && echo "    the window: $shot" >&2
  fi
}

# x11_server: starts Xvfb on a display no other server has (Xvfb picks it: -displayfd) and points
# DISPLAY at it. -noreset keeps the selections when the last client goes.
x11_server() {
  local i
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  X11_PIDS+=($!)
  for ((i = 0; i < 200; i++)); do
    if [ -s "$WORK/display" ]; then
      export DISPLAY=":$(cat "$WORK/display")"
      return 0
    fi
    sleep 0.05
  done
  echo "FAIL: Xvfb did not start:" >&2
  sed 's/^/    /' "$WORK/xvfb.log" >&2
  exit 1
}

# x11_until SECONDS WHAT COMMAND...: waits until COMMAND succeeds; fails with WHAT when it never
# does in that time.
x11_until() {
  local seconds=$1 what=$2 end
  shift 2
  end=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    if [ "$SECONDS" -ge "$end" ]; then
      fail "$what (waited ${seconds} s)"
      return 1
    fi
    sleep 0.05
  done
}

# x11_term_cmd TERMINAL TITLE: sets X11_CMD to the command line that opens TERMINAL 80x25 at the
# screen's corner, with a font every machine has and no inner border or scroll bar, so that cells
# fall on known pixels. Its command follows.
x11_term_cmd() {
  local font="DejaVu Sans Mono"
  case "$1" in
    xterm) X11_CMD=(xterm -T "$2" -geometry 80x25+0+0 -b 0 -fa "$font" -fs 11 -e) ;;
    # The confirm-paste extension would stop a multi-line paste for a question of the terminal's
    # own, not the editor's.
    urxvt) X11_CMD=(urxvt -title "$2" -geometry 80x25+0+0 -b 0 +sb -pe -confirm-paste
      -fn "xft:$font:pixelsize=15" -e) ;;
    st) X11_CMD=(st -t "$2" -g 80x25+0+0 -f "$font:pixelsize=15" -e) ;;
    kitty) X11_CMD=(kitty --config NONE -T "$2" -o "font_family=$font" -o font_size=11
      -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c
      -o window_padding_width=0 -o enable_audio_bell=no) ;;
  esac
}

# x11_border TERMINAL: the pixels between the window's edge and the first cell (st's is built in).
x11_border() { [ "$1" = st ] && echo 2 || echo 0; }

# x11_terminals: the terminals the tests run in. xterm and rxvt-unicode are required; st and kitty
# join them where they are installed (scripts/install-deps test installs them).
x11_terminals() {
  local t
  echo xterm urxvt
  for t in st kitty; do
    if command -v $t >/dev/null; then
      echo $t
    else
      echo "note: $t is not installed: its cases are left out" >&2
    fi
  done
}

# x11_open TERMINAL COMMAND...: opens TERMINAL running COMMAND, gives it the keyboard and sets
# X11_WIN, X11_PID and X11_GEOM (for x11_helper.py).
x11_open() {
  local term=$1 title="edit-e2e-$$-$RANDOM" w h b
  shift
  X11_TERM=$term
  if ! command -v "$term" >/dev/null; then
    fail "$term is not installed (scripts/install-deps test installs it)"
    return 1
  fi
  x11_term_cmd "$term" "$title"
  "${X11_CMD[@]}" "$@" >"$WORK/$term.log" 2>&1 &
  X11_PID=$!
  X11_PIDS+=("$X11_PID")
  X11_WIN=$(timeout 10 xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
  if [ -z "$X11_WIN" ]; then
    fail "$term did not open its window"
    sed 's/^/    /' "$WORK/$term.log" >&2
    return 1
  fi
  eval "$(xdotool getwindowgeometry --shell "$X11_WIN")"
  b=$(x11_border "$term")
  w=$(((WIDTH - 2 * b) / X11_COLS))
  h=$(((HEIGHT - 2 * b) / X11_ROWS))
  X11_GEOM="$X11_WIN:$b:$b:$w:$h"
  # No window manager gives the focus: take it, and keep the pointer inside, where the keyboard's
  # focus would follow it.
  xdotool windowfocus --sync "$X11_WIN"
  xdotool mousemove $((WIDTH / 2)) $((HEIGHT / 2))
}

# x11_close: closes the terminal (its shell and editor get SIGHUP) and waits until it has gone.
x11_close() {
  [ -n "${X11_PID:-}" ] || return 0
  kill "$X11_PID" 2>/dev/null
  wait "$X11_PID" 2>/dev/null
  X11_PID=""
  X11_GEOM=""
  X11_TERM=""
}

# x11_edit TERMINAL ARGS...: opens TERMINAL with edit on ARGS in $WORK (and the environment
# assignments in X11_ENV, if any) and waits until edit has drawn its screen. Around edit, the
# terminal's line settings (stty -g) and its answers to mode queries are kept in
# $WORK/{stty,modes}-{before,after}, the exit code in $WORK/code; after edit has gone, what the
# terminal sends goes byte for byte to $WORK/after-bytes.
x11_edit() {
  local term=$1 a
  shift
  rm -f "$WORK"/code "$WORK"/stderr "$WORK"/stty-* "$WORK"/modes-* "$WORK"/after-bytes
  # The copies of changes that an earlier case's closed terminal left would be offered first.
  rm -rf "$XDG_CACHE_HOME" "$RECOVERY"
  {
    echo "cd '$WORK'"
    echo "stty -g >stty-before"
    echo "$X11_HELPER probe >modes-before"
    # The shell that becomes edit leaves its pid, for the signal tests.
    printf "%s sh -c 'echo \$\$ >edit.pid; exec \"\$0\" \"\$@\"' '%s'" "${X11_ENV:-}" "$EDIT"
    for a in "$@"; do printf " '%s'" "$a"; done
    echo " 2>stderr"
    echo "echo \$? >code.new"
    echo "stty -g >stty-after"
    echo "$X11_HELPER probe >modes-after"
    # Each byte as it comes, not a line at a time, and not shown.
    echo "stty -icanon -echo min 1 time 0"
    # The cursor where x11_cursor_shown looks for it.
    echo "printf '\\033[H\\033[2J'"
    echo "mv code.new code"
    echo "exec cat >after-bytes"
  } >"$WORK/run.sh"
  x11_open "$term" bash "$WORK/run.sh" || return 1
  x11_until 10 "edit never drew its screen in $term" x11_drawn
}

# x11_drawn: the editing window's blue fills the middle of the screen.
x11_drawn() { $X11_HELPER "$X11_GEOM" blue 12 40; }

# x11_covered ROW COL: something other than the editing window's blue is drawn on that cell.
x11_covered() { ! $X11_HELPER "$X11_GEOM" blue "$1" "$2"; }

# x11_cell ROW COL: a digest of that cell's pixels (0-based), to see when it changes.
x11_cell() { $X11_HELPER "$X11_GEOM" cell "$1" "$2"; }

# x11_changed ROW COL DIGEST: the cell no longer looks as DIGEST.
x11_changed() { [ "$(x11_cell "$1" "$2")" != "$3" ]; }

# x11_type_seen ROW COL TEXT: types TEXT and waits until the cell at ROW, COL has changed: edit has
# read and drawn it, so it has also answered the terminal's replies to its queries before it.
x11_type_seen() {
  local before
  before=$(x11_cell "$1" "$2")
  x11_type "$3"
  x11_until 5 "edit never showed the typed \"$3\" at row $1, column $2" x11_changed "$1" "$2" \
    "$before"
}

# x11_keys KEY...: X key events, named as xdotool names them (ctrl+shift+s, KP_Home, alt+x...).
x11_keys() { xdotool key --delay 30 "$@"; }

# x11_numlock on|off: turns NumLock on or off, whichever it was.
x11_numlock() {
  [ "$($X11_HELPER numlock)" = "$1" ] || xdotool key Num_Lock
  x11_until 3 "NumLock did not turn $1" x11_numlock_is "$1"
}
x11_numlock_is() { [ "$($X11_HELPER numlock)" = "$1" ]; }

# x11_type TEXT: TEXT as key presses.
x11_type() { xdotool type --delay 20 -- "$1"; }

# x11_click BUTTON ROW COL [COUNT]: COUNT clicks (1: a double click is 2) of BUTTON (1 left, 2
# middle) in the middle of that cell.
x11_click() {
  local x0 y0 cw ch
  IFS=: read -r _ x0 y0 cw ch <<<"$X11_GEOM"
  xdotool mousemove $((x0 + $3 * cw + cw / 2)) $((y0 + $2 * ch + ch / 2)) \
    click --repeat "${4:-1}" --delay 60 "$1"
}

# x11_ended: edit has gone and the shell after it has read the terminal's state.
x11_ended() { [ -s "$WORK/code" ]; }

# x11_wait_exit [SECONDS]: waits for edit to end; sets CODE and ERR.
x11_wait_exit() {
  x11_until "${1:-5}" "edit did not end" x11_ended || {
    CODE=timeout
    return 1
  }
  CODE=$(cat "$WORK/code")
  ERR=$(cat "$WORK/stderr" 2>/dev/null)
}

# x11_cursor_shown: after edit, the cursor at the top left corner (see x11_edit) is drawn: its cell
# does not look as a blank one beside it.
x11_cursor_shown() { x11_changed 0 0 "$(x11_cell 0 10)"; }

# x11_selection NAME: the X selection NAME (primary, clipboard) as xclip reads it.
x11_selection() { timeout 5 xclip -selection "$1" -o 2>/dev/null; }

# x11_set_selection NAME TEXT: makes TEXT the X selection NAME; the xclip that holds it serves it
# until another client takes the selection or the server goes.
x11_set_selection() {
  printf '%s' "$2" | xclip -selection "$1" -i 2>/dev/null
  x11_until 5 "the $1 selection never held the text" x11_selection_is "$1" "$2"
}

# x11_selection_is NAME TEXT: the selection holds exactly TEXT.
x11_selection_is() { [ "$(x11_selection "$1"; echo .)" = "$2." ]; }

# x11_file_is PATH TEXT: the file holds TEXT, with its final newline.
x11_file_is() { [ "$(cat "$1" 2>/dev/null; echo .)" = "$2"$'\n.' ]; }

# x11_wait_file PATH TEXT [SECONDS]: waits until the file holds TEXT and a final newline.
x11_wait_file() {
  x11_until "${3:-5}" "$(basename "$1") never held what it should" x11_file_is "$1" "$2" && return
  printf '%s\n' "$2" | sed 's/^/    want | /' >&2
  if [ -e "$1" ]; then
    sed 's/^/    got  | /' "$1" >&2
  else
    echo "    got: no such file" >&2
  fi
  return 1
}
