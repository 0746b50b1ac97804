# The command line on the built binary: streams, texts and exit codes.
. "$(dirname "$0")/lib.sh"

run_cli --help
expect_eq "--help code" "$CODE" 0
expect_eq "--help usage" "$(echo "$OUT" | head -n 1)" \
  "usage: edit [/B] [/G] [/H] [/NOHI] [/R] [/RECOVER] [/MODERN | /WORDSTAR] [file]"
expect_eq "--help lines" "$(echo "$OUT" | wc -l)" 14
expect_eq "--help stderr" "$ERR" ""

run_cli -x
expect_eq "-x code" "$CODE" 2
expect_eq "-x message" "$(echo "$ERR" | head -n 1)" "edit: unknown option -x"
expect_eq "-x usage follows" "$(echo "$ERR" | sed -n 2p | cut -c1-11)" "usage: edit"
expect_eq "-x stdout" "$OUT" ""

run_cli a b
expect_eq "a b code" "$CODE" 2
expect_eq "a b message" "$ERR" "edit: Scribbly edits one file: a and b given"

# The version CMake's project() sets, which ctest passes in.
version=${EDIT_VERSION:?the version the program must report (ctest sets it)}
run_cli --version
expect_eq "--version code" "$CODE" 0
case "$OUT" in
  "scribbly version: $version "*) ;;
  *) fail "--version line: $OUT" ;;
esac
expect_eq "--version one line" "$(echo "$OUT" | wc -l)" 1

run_cli --verbose-version
expect_eq "--verbose-version code" "$CODE" 0
expect_eq "--verbose-version heading" "$(echo "$OUT" | head -n 1)" "Application:"
echo "$OUT" | grep -q '^Dependencies:$' || fail "--verbose-version lists no dependencies: $OUT"

run_cli /RECOVER
expect_eq "/RECOVER code" "$CODE" 0
expect_eq "/RECOVER none" "$OUT" "No files to recover."

# A recovery folder that cannot be listed may hide copies: the listing fails and says why.
: >"$WORK/state-file"
XDG_STATE_HOME=$WORK/state-file run_cli /RECOVER
expect_eq "/RECOVER unlistable code" "$CODE" 1
expect_eq "/RECOVER unlistable stdout" "$OUT" ""
expect_eq "/RECOVER unlistable message" "$ERR" \
  "edit /RECOVER: stat $WORK/state-file/scribbly/recovery: Not a directory"

# A file that refuses writing, whoever asks (the kernel's own settings do, even to root), opens
# read-only: typing changes nothing, and leaving asks nothing.
start_edit /proc/sys/kernel/osrelease
wait_ready
wait_for "File is read-only"
keys x M-x
wait_exit
expect_eq "read-only start: code" "$CODE" 0
expect_eq "read-only start: stderr" "$ERR" ""

finish
