# cmake --install: where the files land, with a prefix and with DESTDIR, and that what was installed
# runs and reads as a manual page. Arguments: the built edit and its build folder.
. "$(dirname "$0")/lib.sh"
build=${2:?usage: install.sh PATH_TO_EDIT BUILD_DIR}

# A prefix: the program under both its names, the manual page under both, the documents.
prefix=$WORK/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install --prefix failed"
for f in bin/edit bin/scribbly share/man/man1/edit.1 share/man/man1/scribbly.1 \
  share/doc/edit/README.md; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/edit" ] || fail "bin/edit is not a program"

# DESTDIR puts the whole prefix below it, and nothing elsewhere.
dest=$WORK/dest
DESTDIR=$dest cmake --install "$build" --prefix /opt/scribbly-test >/dev/null ||
  fail "cmake --install with DESTDIR failed"
[ -x "$dest/opt/scribbly-test/bin/edit" ] || fail "DESTDIR: no $dest/opt/scribbly-test/bin/edit"
[ -e /opt/scribbly-test ] && fail "DESTDIR: files went to /opt/scribbly-test itself"
expect_eq "DESTDIR holds only the prefix" "$(ls "$dest")" opt

# The installed program runs, under either name, and edits a file in a terminal.
version=${EDIT_VERSION:?the version the program must report (ctest sets it)}
for n in edit scribbly; do
  v=$("$prefix/bin/$n" --version)
  case "$v" in "scribbly version: $version "*) ;; *) fail "$n --version: $v" ;; esac
done
EDIT=$prefix/bin/scribbly
printf 'one\ntwo\n' >"$WORK/doc.txt"
start_edit +2:4 doc.txt
wait_ready && wait_for "00002:004"
keys "!" C-s M-x
wait_exit
expect_eq "installed edit saved" "$(cat "$WORK/doc.txt")" "$(printf 'one\ntwo!')"
expect_eq "installed edit exit code" "$CODE" 0

# The manual page: no warnings from man or groff, found by name under the prefix, and it explains
# every switch of the usage text and the two forms the usage does not show.
page=$prefix/share/man/man1/edit.1
warn=$( { MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1)
expect_eq "man --warnings" "$warn" ""
warn=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
expect_eq "groff -ww" "$warn" ""
expect_eq "the manual page's version" "$(sed -n 's/^\.TH .* "scribbly \(.*\)" .*/\1/p' "$page")" \
  "$version"
for n in edit scribbly; do
  found=$(MANPATH=$prefix/share/man man -w "$n" 2>&1)
  case "$found" in "$prefix"/share/man/man1/*) ;; *) fail "man -w $n: $found" ;; esac
done
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
switches=$("$EDIT" --help | grep -o '^  [-/][A-Z?a-z-]*' | tr -d ' ')
[ -n "$switches" ] || fail "no switches in the usage text"
for s in $switches +LINE[:COLUMN] NO_COLOR XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME EDITOR; do
  grep -qF -- "$s" <<<"$text" || fail "the manual page does not mention $s"
done
grep -qE '^ +- +Read the document from standard input' <<<"$text" || fail "the manual page does not explain - (standard input)"
for section in SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -q "^$section" <<<"$text" || fail "the manual page has no $section"
done

# As git's editor, less's and at the end of a pipe, the installed program as well as the built one.
bash "$(dirname "$0")/tools_test.sh" "$prefix/bin/edit" >"$WORK/tools.log" 2>&1
code=$?
[ "$code" -eq 0 ] || [ "$code" -eq 77 ] || {
  sed 's/^/    /' "$WORK/tools.log" >&2
  fail "the installed edit failed the tests of other programs' use of it"
}

finish
