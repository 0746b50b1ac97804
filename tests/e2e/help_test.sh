# Help in a real 80x25 terminal: every topic, reached the way a user reaches it (F1 in the window,
# on a menu, on a menu item, and the links), shows inside its frame, page by page, with nothing
# running over the window's edge.
. "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8  # lengths in characters, not bytes

printf 'alpha\n' >"$WORK/notes.txt"

# check_page TITLE: the help window fills rows 2 to 24 with its frame whole, titled TITLE.
check_page() {
  local -a rows
  local row line
  mapfile -t rows < <(screen_text)
  line=${rows[1]}
  [[ $line == "┌"*" HELP: $1 "*"┐" ]] || fail "$1: top of the frame: $line"
  for row in $(seq 2 22); do
    line=${rows[$row]}
    if [ "${#line}" -ne 80 ] || [[ $line != "│"*"│" ]]; then
      fail "$1: row $((row + 1)) runs over the frame: $line"
    fi
  done
  line=${rows[23]}
  [[ $line == "└"*"┘" && ${#line} -eq 80 ]] || fail "$1: bottom of the frame: $line"
  [[ ${rows[24]} == *"F1=Help  Enter=Display  Esc=Cancel  Tab=Next Topic"* ]] ||
    fail "$1: status line: ${rows[24]}"
}

# read_topic TITLE: checks every page of the topic on screen, paging down to its end.
read_topic() {
  local before size i
  wait_for " HELP: $1 " || return
  check_page "$1"
  for i in $(seq 1 8); do
    before=$(screen_text)
    size=$(output_size)
    keys PageDown
    # On the last page PageDown changes nothing: edit's answer that leaves the page as it was ends
    # the topic.
    wait_answer "$before" "$size" || break
    check_page "$1"
  done
}

# help_on_item MENU_KEY DOWNS TITLE: F1 on an item of a pulled-down menu.
help_on_item() {
  keys "$1"
  local i
  for ((i = 0; i < $2; i++)); do keys Down; done
  keys F1
  read_topic "$3"
  keys Escape
  wait_for "00001:001"
}

# help_on_menu RIGHTS TITLE: F1 on a title of the menu bar.
help_on_menu() {
  keys Escape
  wait_for "Enter=Display Menu"
  local i
  for ((i = 0; i < $1; i++)); do keys Right; done
  keys F1
  read_topic "$2"
  keys Escape
  wait_for "00001:001"
}

start_edit notes.txt
watch_output
wait_for "NOTES.TXT"

# F1 in the window; links followed and gone back from.
keys F1
read_topic "Getting Started"
keys Enter
wait_for "The modern keys."
read_topic "Keyboard"
keys Enter
read_topic "Key Codes"
keys BSpace
wait_for " HELP: Keyboard "
keys M-F1
wait_for " HELP: Getting Started "
keys Escape
wait_for "00001:001"

menu_keys=(M-f M-e M-s M-o M-h)
menu_names=("File menu" "Edit menu" "Search menu" "Options menu" "Help menu")
items=(
  "New|Open|Save|Save As|Print|Exit"
  "Undo|Redo|Cut|Copy|Paste|Clear|Select All|Go To Line"
  "Find|Find Next|Find Previous|Replace"
  "Display|Keys"
  "Getting Started|Keyboard|Key Codes|About"
)
for m in 0 1 2 3 4; do
  help_on_menu "$m" "${menu_names[$m]}"
  IFS='|' read -ra names <<<"${items[$m]}"
  for i in "${!names[@]}"; do
    help_on_item "${menu_keys[$m]}" "$i" "${names[$i]}"
  done
done

# The About box answers F1 with its own topic.
keys M-h Up Enter
wait_for "A clone of the Kestrel Editor"
keys F1
read_topic "About"
keys Escape
wait_for "A clone of the Kestrel Editor"
keys Enter
wait_for "00001:001"
keys M-x
wait_exit
stop_tmux

# The keyboard topic of the WordStar keys.
start_edit /WORDSTAR notes.txt
watch_output
wait_for "NOTES.TXT"
keys F1 Enter
wait_for "WordStar keys, as the Kestrel Editor had them."
read_topic "Keyboard"
kill -TERM "$(edit_pid)"
wait_exit

finish
