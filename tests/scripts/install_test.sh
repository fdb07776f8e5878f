#!/usr/bin/env bash
# The install: `cmake --install` into a fresh prefix puts the three programs, their data
# folders, a menu entry and icons in the usual places; the installed programs start from
# any directory and find their data next to themselves; the uninstall target removes it
# all again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: install_test.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install: $(cat "$work/install.log")"

programs=(qorin3 dorva vuzuvivi)
for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
    desktop=$prefix/share/applications/$p.desktop
    [ -f "$desktop" ] || fail "$desktop is missing"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "$desktop does not validate"
    fi
    grep -qx "Exec=$p" "$desktop" || fail "$desktop does not start $p"
    grep -qx "Icon=$p" "$desktop" || fail "$desktop does not name the icon $p"
    # The two-player games have a second action: a match against the computer.
    if [ "$p" != vuzuvivi ]; then
        grep -qx "Actions=computer;" "$desktop" || fail "$desktop has no second action"
        grep -qx "Name=Play against the computer" "$desktop" || fail "$desktop: the action's name"
        grep -qx "Exec=$p --computer 2" "$desktop" || fail "$desktop: the action's command"
        "$prefix/bin/$p" --computer 2 --help >/dev/null || fail "$p does not take --computer 2"
    fi
    for size in 48 64 128 256; do
        icon=$prefix/share/icons/hicolor/${size}x$size/apps/$p.png
        [ -f "$icon" ] || fail "$icon is missing"
        # The PNG's own header gives its size.
        dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
        [ "$dims" = "$size $size" ] || fail "$icon is $dims, not $size x $size"
    done
done
for f in vga/color.dat ega/color.dat egamono/mono.dat herc/mono.dat; do
    cmp -s "$build/share/billiard/data/$f" "$prefix/share/billiard/data/$f" ||
        fail "share/billiard/data/$f is not the built sprite file"
done
[ -f "$prefix/share/doc/billiard/README.md" ] || fail "the README is not installed"
# Every picture and page the installed README points at is installed beside it.
links=$(grep -oE '\]\([^)#:]+\)' "$prefix/share/doc/billiard/README.md" | sed 's/^](//; s/)$//' | sort -u)
[ -n "$links" ] || fail "no links found in the README"
for l in $links; do
    [ -f "$prefix/share/doc/billiard/$l" ] || fail "the installed README points at $l, which is not installed"
done

# From an empty folder elsewhere: the table is drawn (the data was found), for every
# adapter folder, and --help answers.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
keys() { case $1 in vuzuvivi) echo 'Esc' ;; qorin3) echo '"30" Enter "30" Enter Esc' ;; *) echo '"100" Enter "100" Enter Esc' ;; esac; }
for p in "${programs[@]}"; do
    for adapter in vga ega ega64 egamono herc; do
        keys "$p" >keys.txt
        "$prefix/bin/$p" --headless --keys keys.txt --adapter "$adapter" --trace t.jsonl ||
            fail "$p --adapter $adapter: exit status $?"
        grep -q '"ev":"display"' t.jsonl || fail "$p --adapter $adapter: the table was not drawn"
    done
    # Read whole first: grep -q stops at its line, and the rest of the help would meet a
    # closed pipe.
    help=$("$prefix/bin/$p" --help) || fail "$p --help: exit status $?"
    grep -q '^Keys:' <<<"$help" || fail "$p --help lists no keys"
done
[ -z "$(ls -A | grep -v -e '^keys.txt$' -e '^t.jsonl$')" ] || fail "the programs left files behind: $(ls -A)"

# Without its data the installed program says so, on the text screen and in one line,
# and ends with status 1: what it read was the installed copy.
mv "$prefix/share/billiard" "$prefix/share/moved"
echo '"30" Enter "30" Enter x' >keys.txt
status=0
"$prefix/bin/qorin3" --headless --keys keys.txt --text-screen screen.txt 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "missing data: exit status $status, not 1"
grep -q "There isn't  color.dat  file" screen.txt || fail "missing data: no message: $(cat screen.txt)"
[ "$(cat err.txt)" = "qorin3: There isn't color.dat file ." ] ||
    fail "missing data: not the one line: $(cat err.txt)"
rm err.txt
mv "$prefix/share/moved" "$prefix/share/billiard"

# The uninstall (what `cmake --build BUILD --target uninstall` runs) removes every
# installed file and our own folders.
cmake -DMANIFEST="$build/install_manifest.txt" -P "$here/../../dist/uninstall.cmake" \
    >"$work/uninstall.log" || fail "uninstall: $(cat "$work/uninstall.log")"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "the uninstall left files: $left"
[ ! -e "$prefix/share/billiard" ] || fail "the uninstall left share/billiard"
[ ! -e "$prefix/share/doc/billiard" ] || fail "the uninstall left share/doc/billiard"
echo "ok: installed, started from elsewhere on every adapter, uninstalled"
