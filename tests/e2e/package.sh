# The Debian package: built by scripts/package, its dependencies computed, its files beside
# mailcap's /usr/bin/edit, an alternative for /usr/bin/editor, unpacked into a throw-away root and
# run from there, and, as root, installed with apt and removed again, leaving the editor
# alternative as it was. Arguments: the built edit (unused) and the source folder.
. "$(dirname "$0")/lib.sh"
src=${2:?usage: package.sh PATH_TO_EDIT SOURCE_DIR}
version=${EDIT_VERSION:?the version the package must have (ctest sets it)}
for t in dpkg-deb dpkg-shlibdeps; do
  command -v $t >/dev/null || {
    echo "skipped: needs $t (dpkg-dev)"
    exit 77
  }
done

deb=$("$src/scripts/package" 2>"$WORK/package.log" | tail -n 1)
if [ ! -f "$deb" ]; then
  cat "$WORK/package.log" >&2
  fail "scripts/package made no package: $deb"
  finish
fi

field() { dpkg-deb -f "$deb" "$1"; }
# is_this WHAT OUTPUT: OUTPUT is the --version line of this package's program.
is_this() { case "$2" in "scribbly version: $version "*) ;; *) fail "$1 --version: $2" ;; esac; }
arch=$(dpkg --print-architecture)
expect_eq "package name" "$(field Package)" scribbly
expect_eq "version" "$(field Version)" "$version"
expect_eq "architecture" "$(field Architecture)" "$arch"
expect_eq "file name" "$(basename "$deb")" "scribbly_${version}_$arch.deb"
expect_eq "provides" "$(field Provides)" editor
for lib in libc6 libnettle8 libutf8proc2 libpcre2-32-0; do
  field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
field Depends | grep -q libstdc++ && fail "Depends names libstdc++, which is linked in"

# Nothing of mailcap's: no edit in a folder on the usual PATH, no edit(1).
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/scribbly ./usr/share/man/man1/scribbly.1.gz ./usr/lib/scribbly/bin/edit \
  ./usr/share/doc/scribbly/README.md; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
grep -E '^\./usr/(bin|sbin|local/bin|share/man/man1)/edit(\.1\.gz)?$' <<<"$files" &&
  fail "the package ships a name that mailcap owns"

# The maintainer scripts, run with an update-alternatives that only logs its arguments: the
# alternative is registered on configuring (and on an aborted removal or upgrade, which undoes
# prerm), removed on removing, and kept across an upgrade, with the user's choice of it.
dpkg-deb -e "$deb" "$WORK/control"
mkdir -p "$WORK/stub"
printf '#!/bin/sh\necho "$*" >>"$STUB_LOG"\n' >"$WORK/stub/update-alternatives"
chmod +x "$WORK/stub/update-alternatives"
install="--install /usr/bin/editor editor /usr/bin/scribbly 25"
install+=" --slave /usr/share/man/man1/editor.1.gz editor.1.gz /usr/share/man/man1/scribbly.1.gz"
while IFS='|' read -r script arg code want; do
  [ -x "$WORK/control/$script" ] || {
    fail "the package has no executable $script"
    continue
  }
  : >"$WORK/stub.log"
  STUB_LOG=$WORK/stub.log PATH=$WORK/stub:$PATH "$WORK/control/$script" $arg 2>/dev/null
  got=$?
  expect_eq "$script $arg: exit code" "$got" "$code"
  expect_eq "$script $arg: update-alternatives" "$(cat "$WORK/stub.log")" "$want"
done <<CASES
postinst|configure 0.1.0|0|$install
postinst|abort-remove|0|$install
postinst|abort-upgrade 0.1.0|0|$install
postinst|triggered x|1|
prerm|remove|0|--remove editor /usr/bin/scribbly
prerm|deconfigure in-favour other 1.0|0|--remove editor /usr/bin/scribbly
prerm|upgrade 0.2.0|0|
prerm|failed-upgrade 0.2.0|0|
prerm|purge|1|
CASES

# Unpacked into a throw-away root: both names run, and the program edits a file in a terminal.
dpkg -x "$deb" "$WORK/root"
for p in usr/bin/scribbly usr/lib/scribbly/bin/edit; do
  is_this "$p" "$("$WORK/root/$p" --version 2>&1)"
done
EDIT=$WORK/root/usr/lib/scribbly/bin/edit
printf 'alpha\n' >"$WORK/doc.txt"
start_edit doc.txt
wait_ready && wait_for "DOC.TXT"
keys End " beta" C-s M-x
wait_exit
expect_eq "unpacked edit saved" "$(cat "$WORK/doc.txt")" "alpha beta"
zcat "$WORK/root/usr/share/man/man1/scribbly.1.gz" | groff -ww -man -Tutf8 -z 2>"$WORK/groff" ||
  fail "groff failed on scribbly.1.gz"
expect_eq "groff -ww on the packaged page" "$(cat "$WORK/groff")" ""

# Installed for real, with apt as a user would, beside mailcap when it is there; then removed.
# The editor alternative is put back as it was found: automatic or the user's choice, or none.
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null &&
  ! dpkg-query -W -f='${Status}' scribbly 2>/dev/null | grep -q 'ok installed'; then
  lock=(-o DPkg::Lock::Timeout=300)
  # "auto /usr/bin/nano", "manual /usr/bin/vim.basic", or nothing without any editor alternative.
  editor_state() {
    update-alternatives --query editor 2>/dev/null | sed -n 's/^Status: //p; s/^Value: //p' |
      paste -sd ' '
  }
  before=$(editor_state)
  # Whatever this test stopped half-way left: the package, and a choice of the editor.
  restore() {
    if [ "$(dpkg-query -W -f='${db:Status-Status}' scribbly 2>/dev/null)" != not-installed ]; then
      dpkg --purge scribbly >>"$WORK/apt.log" 2>&1
    fi
    local status value
    read -r status value <<<"$before"
    case "$status" in
      manual) update-alternatives --set editor "$value" ;;
      auto) update-alternatives --auto editor ;;
    esac >>"$WORK/apt.log" 2>&1
  }
  trap 'restore; cleanup' EXIT
  mine=/usr/bin/scribbly page=/usr/share/man/man1/scribbly.1.gz
  if apt-get install -y -q "${lock[@]}" "$deb" >"$WORK/apt.log" 2>&1; then
    is_this $mine "$($mine --version 2>&1)"
    man -w scribbly >/dev/null 2>&1 || fail "man scribbly finds no page once installed"
    if [ -e /usr/bin/edit ]; then
      owner=$(dpkg -S /usr/bin/edit 2>/dev/null | cut -d: -f1)
      [ "$owner" = scribbly ] && fail "/usr/bin/edit belongs to scribbly"
    fi

    # An alternative for editor, its manual page following it; chosen, "editor" is this program.
    query=$(update-alternatives --query editor 2>&1)
    entry=$(awk -v a="Alternative: $mine" '$0 == a { on = 1 } on && $0 == "" { exit } on' \
      <<<"$query")
    grep -qx 'Priority: 25' <<<"$entry" || fail "no editor alternative of priority 25: $query"
    grep -qx " editor.1.gz $page" <<<"$entry" || fail "editor.1.gz does not follow it: $query"
    update-alternatives --set editor $mine >>"$WORK/apt.log" 2>&1 ||
      fail "update-alternatives --set editor $mine failed"
    is_this /usr/bin/editor "$(/usr/bin/editor --version 2>&1)"
    expect_eq "editor.1.gz" "$(readlink -f /usr/share/man/man1/editor.1.gz)" $page
    # sensible-editor, which Debian's programs start, asks "editor" when the user set nothing; and
    # select-editor offers the alternatives, when there are others to choose from.
    if command -v sensible-editor >/dev/null; then
      is_this sensible-editor \
        "$(env -u EDITOR -u VISUAL -u SELECTED_EDITOR sensible-editor --version </dev/null 2>&1)"
    fi
    if command -v select-editor >/dev/null &&
      [ "$(update-alternatives --list editor | wc -l)" -gt 1 ]; then
      listed=$(select-editor </dev/null 2>&1)  # it writes the default choice into the test's HOME
      grep -qE "^ +[0-9]+\. $mine\$" <<<"$listed" ||
        fail "select-editor does not offer $mine: $listed"
    fi

    apt-get remove -y -q "${lock[@]}" scribbly >>"$WORK/apt.log" 2>&1 ||
      fail "apt-get remove failed"
    [ -e $mine ] && fail "$mine is still there after removal"
    # The alternative is gone: "editor" is the best of the others, or none at all.
    update-alternatives --list editor 2>/dev/null | grep -qxF $mine &&
      fail "$mine is still an alternative for editor after removal"
    best=$(update-alternatives --query editor 2>/dev/null | sed -n 's/^Best: //p')
    if [ -n "$best" ]; then
      expect_eq "editor falls back to the best other" "$(readlink -f /usr/bin/editor)" \
        "$(readlink -f "$best")"
    elif [ -e /usr/bin/editor ] || [ -L /usr/bin/editor ]; then
      fail "/usr/bin/editor is left with no alternative for it: $(readlink /usr/bin/editor)"
    fi
  else
    sed 's/^/    /' "$WORK/apt.log" >&2
    fail "apt-get install ./$(basename "$deb") failed"
  fi
  restore
  expect_eq "the editor alternative as it was" "$(editor_state)" "$before"
else
  echo "package: not installed for real (needs root, apt-get, and no scribbly installed already)"
fi

finish
