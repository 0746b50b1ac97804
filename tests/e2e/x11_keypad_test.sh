# The keypad in real terminals, as X key events: with NumLock off its keys move the cursor and edit
# as the cursor and editing keys do (keypad 5 does nothing), with NumLock on they type digits, and
# its operators and Enter work either way. Each case's edits are checked in the saved file.
. "$(dirname "$0")/x11_lib.sh"
x11_server

# NumLock | the file | the keys (a marker letter after each move shows where it left the cursor;
# KP_Begin must neither move it nor type anything, nor open a menu as Alt+O would) | the file after
cases=(
  "off|abcd\nefgh\nijkl|KP_End X KP_Down Y KP_Home KP_Begin Z KP_Right R KP_Left KP_Left L KP_Up U \
    KP_Next N KP_Prior P|abUcPdX\nZLeRfgh Y\nijkNl"
  # Delete, then Insert for overtype and back.
  "off|abcd|KP_Delete KP_Insert O KP_Insert I|OIcd"
  "off|ab|KP_Right KP_Enter KP_Add KP_Subtract KP_Multiply KP_Divide|a\n+-*/b"
  "on|ab|KP_1 KP_5 KP_Decimal KP_0 KP_Enter KP_Add|15.0\n+ab"
)

for term in $(x11_terminals); do
  for c in "${cases[@]}"; do
    IFS='|' read -r numlock text keys want <<<"$c"
    printf "$text\n" >"$WORK/keypad.txt"
    x11_numlock off
    x11_edit "$term" keypad.txt || continue
    x11_numlock "$numlock"
    # shellcheck disable=SC2086
    x11_keys $keys
    x11_numlock off
    x11_keys ctrl+s
    x11_wait_file "$WORK/keypad.txt" "$(printf "$want")" || echo "    keys: $keys" >&2
    x11_close
  done
done

finish
