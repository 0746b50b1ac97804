# The Debian package: built by scripts/package, its dependencies computed, its files beside
# mailcap's /usr/bin/edit, an alternative for /usr/bin/editor, unpacked into a throw-away root and
# run from there, and, as root, installed with apt and removed again. Arguments: the built edit
# (unused) and the source folder.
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
arch=$(dpkg --print-architecture)
expect_eq "package name" "$(field Package)" scribbly
expect_eq "version" "$(field Version)" "$version"
expect_eq "architecture" "$(field Architecture)" "$arch"
expect_eq "file name" "$(basename "$deb")" "scribbly_${version}_$arch.deb"
expect_eq "provides" "$(field Provides)" editor
for lib in libc6 libnettle8 libutf8proc2; do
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
install="--install /usr/bin/editor editor /usr/bin/scribbly 35"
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
  v=$("$WORK/root/$p" --version 2>&1)
  case "$v" in scribbly\ version:*) ;; *) fail "$p --version: $v" ;; esac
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
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null &&
  ! dpkg-query -W -f='${Status}' scribbly 2>/dev/null | grep -q 'ok installed'; then
  lock=(-o DPkg::Lock::Timeout=300)
  if apt-get install -y -q "${lock[@]}" "$deb" >"$WORK/apt.log" 2>&1; then
    v=$(/usr/bin/scribbly --version 2>&1)
    case "$v" in scribbly\ version:*) ;; *) fail "/usr/bin/scribbly --version: $v" ;; esac
    man -w scribbly >/dev/null 2>&1 || fail "man scribbly finds no page once installed"
    if [ -e /usr/bin/edit ]; then
      owner=$(dpkg -S /usr/bin/edit 2>/dev/null | cut -d: -f1)
      [ "$owner" = scribbly ] && fail "/usr/bin/edit belongs to scribbly"
    fi
    apt-get remove -y -q "${lock[@]}" scribbly >>"$WORK/apt.log" 2>&1 || fail "apt-get remove failed"
    [ -e /usr/bin/scribbly ] && fail "/usr/bin/scribbly is still there after removal"
  else
    sed 's/^/    /' "$WORK/apt.log" >&2
    fail "apt-get install ./$(basename "$deb") failed"
  fi
else
  echo "package: not installed for real (needs root, apt-get, and no scribbly installed already)"
fi

finish
