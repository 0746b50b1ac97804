# Helpers for the end-to-end tests. Source it; $EDIT is the binary under test.
set -u
EDIT=${1:?usage: test.sh PATH_TO_EDIT}
EDIT=$(cd "$(dirname "$EDIT")" && pwd)/$(basename "$EDIT")
failures=0
WORK=$(mktemp -d)
export XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache XDG_STATE_HOME=$WORK/state
export HOME=$WORK/home
mkdir -p "$HOME"
# The recovery copies' folder.
RECOVERY=$XDG_STATE_HOME/scribbly/recovery
SOCK=edit-e2e-$$
# The scripts talk only to their own server (-L "$SOCK"), and every command names its pane. Started
# from inside tmux, the caller's TMUX and TMUX_PANE would otherwise pick the "current" session and
# pane of a command without a target: a pane id of the caller's server means another pane here.
unset TMUX TMUX_PANE
cleanup() {
  tmux -L "$SOCK" kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_eq NAME GOT WANT
expect_eq() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    diff <(printf '%s\n' "$3") <(printf '%s\n' "$2") | sed 's/^/    /' >&2
  fi
}

# run_cli ARGS...: runs edit outside any terminal; sets OUT, ERR and CODE.
run_cli() {
  OUT=$("$EDIT" "$@" 2>"$WORK/stderr" </dev/null)
  CODE=$?
  ERR=$(cat "$WORK/stderr")
}

# new_session [OPTIONS...] COMMAND: starts an 80x25 session of this script's server running
# COMMAND, whose pane (PANE, in SESSION) the helpers below read and type into from then on.
new_session() {
  local ids
  ids=$(tmux -L "$SOCK" -f /dev/null new-session -d -x 80 -y 25 -P -F '#{session_id} #{pane_id}' \
    "$@") || return 1
  SESSION=${ids% *}
  PANE=${ids#* }
}

# start_edit ARGS...: starts edit in a fresh 80x25 tmux pane; its exit code lands in $WORK/code.
# EDIT_LIMITS, when set, is a shell command run just before edit (ulimit -f 1).
start_edit() {
  rm -f "$WORK/code" "$WORK/stderr"
  {
    echo "cd '$WORK'"
    echo "${EDIT_LIMITS:-}"
    printf "'%s'" "$EDIT"
    local a
    for a in "$@"; do printf " '%s'" "$a"; done
    echo " 2>'$WORK/stderr'"
    echo "echo \$? >'$WORK/code'"
    echo "stty -a >'$WORK/stty-after' 2>&1"
    echo "sleep 600"
  } >"$WORK/run.sh"
  # A server killed just before may still be going away ("server exited unexpectedly"), even after
  # stop_tmux: try again once when the new session is lost.
  local try
  for try in 1 2; do
    [ "$try" = 1 ] || sleep 0.2
    new_session -e XDG_CONFIG_HOME="$XDG_CONFIG_HOME" -e XDG_CACHE_HOME="$XDG_CACHE_HOME" \
      -e XDG_STATE_HOME="$XDG_STATE_HOME" -e HOME="$HOME" -e TERM=xterm-256color \
      ${NO_COLOR+-e NO_COLOR="$NO_COLOR"} \
      "stty -a >'$WORK/stty-before' 2>&1; bash '$WORK/run.sh'" 2>/dev/null && return 0
  done
  fail "tmux would not start"
  return 1
}

# stop_tmux: ends this script's tmux server, every pane with it, and waits until it has gone, so
# that the next session does not meet it going away.
stop_tmux() {
  tmux -L "$SOCK" kill-server 2>/dev/null
  local i
  for ((i = 0; i < 40; i++)); do
    tmux -L "$SOCK" has-session 2>/dev/null || return 0
    sleep 0.05
  done
}

screen_text() { tmux -L "$SOCK" capture-pane -p -t "$PANE" "$@"; }

# pane_format FORMAT: a tmux format (#{alternate_on}, #{cursor_x}...) of the pane.
pane_format() { tmux -L "$SOCK" display -p -t "$PANE" "$1"; }

# wait_for TEXT [SECONDS]: waits until the pane shows TEXT.
wait_for() {
  local i
  for ((i = 0; i < ${2:-5} * 20; i++)); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "screen never showed: $1"
  screen_text | sed 's/^/    | /' >&2
  return 1
}

# wait_row N TEXT [SECONDS]: waits until row N (1-based) of the pane shows TEXT.
wait_row() {
  local i
  for ((i = 0; i < ${3:-5} * 20; i++)); do
    screen_text | sed -n "$1p" | grep -qF -- "$2" && return 0
    sleep 0.05
  done
  fail "row $1 never showed: $2"
  screen_text | sed 's/^/    | /' >&2
  return 1
}

# watch_output: from now on what edit writes to the pane goes on to $WORK/output as well, so that
# wait_answer can tell when it has answered a key.
watch_output() {
  : >"$WORK/output"
  tmux -L "$SOCK" pipe-pane -t "$PANE" "cat >>'$WORK/output'"
}

# output_size: the bytes edit has written to the pane since watch_output.
output_size() { stat -c %s "$WORK/output"; }

# wait_answer BEFORE SIZE: waits for edit's answer to the keys sent when the pane showed BEFORE and
# output_size was SIZE; status 0 when the screen changed, 1 when edit answered with a frame that
# left it as it was. Every frame ends with the cursor's state, so even a key that changes nothing
# is answered with output, and tmux has drawn that output before it reaches $WORK/output. (Were
# such a frame ever sent as nothing at all, a second without a change would stand for it.)
wait_answer() {
  local i
  for ((i = 0; i < 20; i++)); do
    # The size first: a screen read after it shows at least the frame that made it grow.
    if [ "$(output_size)" -gt "$2" ]; then
      [ "$(screen_text)" != "$1" ]
      return
    fi
    [ "$(screen_text)" != "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# wait_content PATH TEXT [SECONDS]: waits until the file at PATH holds exactly TEXT.
wait_content() {
  local i
  for ((i = 0; i < ${3:-5} * 20; i++)); do
    [ "$(cat "$1" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.05
  done
  fail "$1 never held: $2"
  return 1
}

# wait_gone TEXT [SECONDS]: waits until the pane no longer shows TEXT.
wait_gone() {
  local i
  for ((i = 0; i < ${2:-5} * 20; i++)); do
    screen_text | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "screen still shows: $1"
  screen_text | sed 's/^/    | /' >&2
  return 1
}

# wait_exit [SECONDS]: waits for edit to end; sets CODE and ERR.
wait_exit() {
  local i
  for ((i = 0; i < ${1:-5} * 20; i++)); do
    if [ -s "$WORK/code" ]; then
      CODE=$(cat "$WORK/code")
      ERR=$(cat "$WORK/stderr" 2>/dev/null)
      return 0
    fi
    sleep 0.05
  done
  fail "edit did not end"
  CODE=timeout
  return 1
}

keys() { tmux -L "$SOCK" send-keys -t "$PANE" "$@"; }

# wait_ready [SECONDS]: waits until edit has taken the terminal (the alternate screen is on), so
# that keys sent next reach it in raw mode.
wait_ready() {
  local i
  for ((i = 0; i < ${1:-5} * 20; i++)); do
    [ "$(pane_format '#{alternate_on}' 2>/dev/null)" = 1 ] && return 0
    sleep 0.05
  done
  fail "edit never took the terminal"
  return 1
}

# wait_file PATTERN [SECONDS]: waits until a file matches the glob PATTERN (quote it).
wait_file() {
  local i
  for ((i = 0; i < ${2:-5} * 20; i++)); do
    compgen -G "$1" >/dev/null && return 0
    sleep 0.05
  done
  fail "never appeared: $1"
  return 1
}

# copy_text: the text of the whole recovery copies in $RECOVERY, each without the trailer (96
# bytes) that seals it.
copy_text() {
  local f
  for f in "$RECOVERY"/*.ter; do
    [ -f "$f" ] && head -c -96 "$f"
  done
}

# mode PATH: the permission bits in octal.
mode() { stat -c %a "$1"; }

# edit_pid: the first editor started in this script's own tmux server (never another test's).
edit_pid() {
  local panes pid p
  panes=" $(tmux -L "$SOCK" list-panes -a -F '#{pane_pid}' 2>/dev/null | tr '\n' ' ') "
  for pid in $(pgrep -f "^$EDIT"); do
    p=$pid
    while [ -n "$p" ] && [ "$p" -gt 1 ]; do
      if [[ "$panes" == *" $p "* ]]; then
        echo "$pid"
        return 0
      fi
      p=$(ps -o ppid= -p "$p" 2>/dev/null | tr -d ' ')
    done
  done
  return 1
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo ok
}
