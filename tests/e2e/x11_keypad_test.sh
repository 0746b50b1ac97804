# The keypad in real terminals, as X key events: with NumLock off its keys move the cursor and edit
# as the cursor keys do (keypad 5 does nothing), with NumLock on they type digits, and its
# operators and Enter work either way. The edits are checked in the saved file.
. "$(dirname "$0")/x11_lib.sh"
x11_server

for term in $(x11_terminals); do
  printf 'abcd\nefgh\nijkl\n' >"$WORK/keypad.txt"
  x11_edit "$term" keypad.txt || continue
  # Each key's marker letter shows where the key left the cursor; KP_Begin between them must
  # neither move it nor type anything (nor open a menu as Alt+O would).
  x11_keys KP_End && x11_type X
  x11_keys KP_Down && x11_type Y
  x11_keys KP_Home KP_Begin && x11_type Z
  x11_keys KP_Right && x11_type R
  x11_keys KP_Left KP_Left && x11_type L
  x11_keys KP_Up && x11_type U
  x11_keys KP_Next && x11_type N
  x11_keys KP_Prior KP_Delete KP_Insert && x11_type O
  x11_keys KP_Insert KP_Enter KP_Add KP_Subtract KP_Multiply KP_Divide
  x11_keys Num_Lock KP_1 KP_5 KP_Decimal Num_Lock
  x11_keys ctrl+s
  x11_wait_file "$WORK/keypad.txt" $'abUcO\n+-*/15.\nZLeRfgh Y\nijkNl'
  x11_close
done

finish
