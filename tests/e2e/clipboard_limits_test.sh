# The computer's clipboard at its limits, on the built editor in tmux: a clipboard tool that hangs
# holds the editor up for about a second and no more, and the text stays in the editor's own
# clipboard; a copy too large for the memory the process may have says so, and the editor goes on.
. "$(dirname "$0")/lib.sh"

# ms: milliseconds since some fixed moment.
ms() { echo $(($(date +%s%N) / 1000000)); }

# A clipboard tool that answers nothing for five seconds, where a display is said to be.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\necho "$*" >>"%s/runs"\nsleep 5\ncat >/dev/null\n' "$WORK" >"$WORK/bin/xclip"
chmod +x "$WORK/bin/xclip"
printf 'alpha\nbeta\n' >"$WORK/notes.txt"
EDIT_LIMITS="export DISPLAY=:0 PATH='$WORK/bin:$PATH'" start_edit notes.txt
wait_for "NOTES.TXT"
# The copy goes to the terminal as well (OSC 52), so it is no failure: the key typed after it is
# answered within about a second.
keys S-Right S-Right C-c z
start=$(ms)
wait_for "│zpha"
took=$(($(ms) - start))
[ "$took" -lt 2000 ] || fail "a copy with a hung clipboard tool held the editor up for $took ms"
# The paste comes from the editor's own clipboard, at once: the tool, still at work, is not asked
# again, and the status line says why the computer's clipboard was not read.
keys C-v
start=$(ms)
wait_for "│zalpha"
took=$(($(ms) - start))
[ "$took" -lt 1000 ] || fail "a paste with a hung clipboard tool took $took ms"
wait_for "The computer's clipboard can't be used: its tool is still busy"
expect_eq "one tool started, left to finish" "$(cat "$WORK/runs")" "-selection clipboard -in"
stop_tmux

# A copy of all of a 50 MB document needs four times that as characters: with the address space
# held to what the editor uses after opening it and 150 MB more, the copy cannot be made.
python3 -c "import sys; sys.stdout.write(('abcdefghij' * 10 + '\n') * 500000)" >"$WORK/huge.txt"
start_edit huge.txt
wait_for "HUGE.TXT" 20
pid=$(edit_pid)
vm=$(awk '/^VmSize:/ { print $2 }' "/proc/$pid/status")
if [ "$vm" -gt $((64 * 1024 * 1024)) ]; then
  # A sanitizer's shadow memory: an address-space limit means nothing here.
  echo "skipped: the editor maps $vm kB (a sanitizer build?)"
  finish
fi
prlimit --pid "$pid" --as=$(((vm + 150 * 1024) * 1024)):
keys C-a C-c
wait_for "Not enough memory to copy the selection" 20
keys C-Home x
wait_for "│xabcdefghij"
expect_eq "out of memory: the editor goes on" "$(cat "$WORK/code" 2>/dev/null)" ""
# Nothing was copied: the clipboard is as it was, empty, and pastes nothing.
keys C-v y
wait_for "│xyabcdefghij"
stop_tmux

finish
