#!/usr/bin/env bash
# Bad input and failed writes, headless, through the programs themselves. Every case
# checks the exit status, the one line on standard error, and that no file was lost or
# left half-written:
#   - key scripts past their limits: endless (/dev/zero, a pipe that never ends), longer
#     than 64 MiB, more than 100 million keys;
#   - a full disk: a small tmpfs where one can be mounted, else a file size limit, and a
#     character device that always says the disk is full (made with mknod);
#   - a record or a diagram that cannot be written (the trace still ends with its event);
#   - two paths of one file; an output that is the sprite file the run reads; outputs on
#     the run's own descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, pipes), --record -,
#     and two outputs on one stream;
#   - standard input, output or error closed;
#   - the start-up refusals: a sprite file that cannot be read (a folder in its place, a
#     file another user may not read) or is not one for the mode;
#   - the window scale's bounds;
#   - outside bytes in messages;
#   - F12 in a script: the pictures folder and the most a run takes;
#   - INT, TERM and HUP in a long run, and while an output or the key script waits (a
#     stalled reader, a FIFO nobody opens).
#   tests/scripts/robust_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: robust_test.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
mnt=""
cleanup() {
    [ -n "$mnt" ] && umount "$mnt" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
bin=$build/bin

fail() {
    echo "FAIL: $*"
    exit 1
}

# run NAME CMD...: CMD with its status in $status and its standard error in NAME.err.
run() {
    local name=$1
    shift
    set +e
    timeout 120 "$@" 2>"$name.err"
    status=$?
    set -e
}

# expect NAME STATUS LINE: the last run ended with STATUS and said LINE alone.
expect() {
    [ "$status" -eq "$2" ] || fail "$1: status $status, not $2: $(head -c 500 "$1.err")"
    [ "$(cat "$1.err")" = "$3" ] || fail "$1: not the one line '$3': $(head -c 500 "$1.err")"
}

# valid_jsonl FILE: whole lines only, each one JSON.
valid_jsonl() {
    [ ! -s "$1" ] || [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "$1 ends in the middle of a line"
    /usr/bin/python3 -c '
import json, sys
for n, line in enumerate(open(sys.argv[1]), 1):
    json.loads(line)
' "$1" || fail "$1 is not JSON Lines"
}

game='"120" Enter "300" Enter Right*3 Tab Left*5 f Tab Esc'
echo "$game" >game.keys

# --- key scripts past their limits: refused before anything is drawn ---
# Esc first: the run ends there, after the whole script was read and taken.
python3 -c 'print("Esc\n" + "Up*10000\n" * 9999 + "Up*9999")' >most.keys
python3 -c 'print("Up*10000\n" * 10000 + "Esc")' >more.keys
head -c $((64 * 1024 * 1024 + 1)) /dev/zero | tr '\0' ' ' >long.keys
while IFS='|' read -r name source line; do
    case $source in
        yes) run "$name" bash -c "yes Up | '$bin/qorin3' --headless --keys - --trace $name.jsonl" ;;
        *) run "$name" "$bin/qorin3" --headless --keys "$source" --trace "$name.jsonl" ;;
    esac
    expect "$name" 2 "qorin3: $line"
    [ ! -e "$name.jsonl" ] || fail "$name: the run began: $(cat "$name.jsonl")"
done <<'EOF'
zero|/dev/zero|/dev/zero: longer than 64 MiB, the most a key script may be
endless|yes|stdin: longer than 64 MiB, the most a key script may be
long|long.keys|long.keys: longer than 64 MiB, the most a key script may be
more|more.keys|more.keys: more than 100000000 keys in all, the most a key script may give
EOF
# A hundred million keys are taken, held as their ten thousand tokens.
run most "$bin/vuzuvivi" --headless --keys most.keys --trace most.jsonl
expect most 0 ""
[ "$(tail -1 most.jsonl)" = '{"ev":"end","status":0}' ] || fail "most: $(tail -1 most.jsonl)"
echo "ok: key scripts past their limits are refused, a hundred million keys are taken"

# --- a full disk ---
mknod full c 1 7 || fail "cannot make a full device"
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
    mnt=$work/small
    fills="No space left on device"
    # Fill it but for two blocks: the trace fills them, the screenshot finds none.
    head -c $((52 * 1024)) /dev/zero >small/ballast 2>/dev/null || true
    limit=""
else
    fills="File too large"
    limit=4
fi
echo "old picture" >small/shot.png
# The keys run out on the table: the screenshot is the table's.
python3 -c 'print("Tab " * 300)' >many.keys
while IFS='|' read -r name what path; do
    set -- "$bin/vuzuvivi" --headless --keys many.keys --screenshot "$work/s.png"
    case $what in
        trace) set -- "$@" --trace "$path" --trace-steps ;;
        screenshot) set -- "$bin/vuzuvivi" --headless --keys many.keys --screenshot "$path" ;;
        text) set -- "$@" --text-screen "$path" ;;
    esac
    if [ -n "$limit" ] && [ "$path" != "$work/full" ]; then
        run "$name" bash -c "ulimit -f $limit && exec \"\$@\"" - "$@"
    else
        run "$name" "$@"
    fi
    reason=$fills
    [ "$path" = "$work/full" ] && reason="No space left on device"
    label=$what
    [ "$what" = text ] && label="text screen"
    expect "$name" 1 "vuzuvivi: cannot write the $label '$path': $reason"
    [ -c full ] || fail "$name: the device was removed"
    [ "$(cat small/shot.png)" = "old picture" ] || fail "$name: the old screenshot is lost"
    [ -z "$(find small -name '.*' -newer game.keys)" ] || fail "$name: a temporary file is left"
    rm -f s.png
done <<EOF
trace-full|trace|$work/full
shot-full|screenshot|$work/full
text-full|text|$work/full
trace-fills|trace|$work/small/t.jsonl
shot-fills|screenshot|$work/small/shot.png
EOF
valid_jsonl small/t.jsonl
[ -s small/t.jsonl ] || fail "trace-fills: none of the trace was written"
echo "ok: a full disk ends the run with one line and status 1; nothing is lost or half-written"

# --- a record or a diagram that cannot be written: the run ends at once, and the
# trace with its end event ---
printf '"100" Enter "100" Enter Left*3 Tab f Right*5 Tab S-Up*4 Tab d Down*2 Tab Tab Tab\n' \
    >shots.keys
while IFS='|' read -r name option line; do
    rm -f end.jsonl
    run "$name" "$bin/qorin3" --headless --keys shots.keys --trace end.jsonl $option
    expect "$name" 1 "qorin3: $line"
    valid_jsonl end.jsonl
    [ "$(tail -1 end.jsonl)" = '{"ev":"end","status":1}' ] ||
        fail "$name: the trace ends with $(tail -1 end.jsonl)"
done <<EOF
record-full|--record $work/full|cannot write the record '$work/full': No space left on device
diagram-full|--diagram 1:$work/full|cannot write the diagram '$work/full': No space left on device
diagram-later|--diagram 3:$work/full|cannot write the diagram '$work/full': No space left on device
EOF
echo "ok: a record or a diagram that cannot be written ends the run with status 1 and the end event"

# --- two paths of one file ---
ln -s game.keys link.keys
while IFS='|' read -r name status line args; do
    read -r -a words <<<"$args"
    run "$name" "$bin/qorin3" --headless --keys game.keys "${words[@]}"
    expect "$name" "$status" "qorin3: $line"
    [ "$(cat game.keys)" = "$game" ] || fail "$name: the key script was overwritten"
    [ ! -e x.out ] || fail "$name: x.out was written"
done <<'EOF'
two|2|--screenshot 'x.out' is the same file as --trace 'x.out'|--trace x.out --screenshot x.out
trace|2|--trace 'game.keys' is the same file as --keys 'game.keys'|--trace game.keys
link|2|--text-screen 'link.keys' is the same file as --keys 'game.keys'|--text-screen link.keys
EOF
echo "ok: two paths of one file are refused with status 2"

# --- the sprite file the run reads is no output: refused before anything is written ---
data=$(dirname "$(dirname "$(find "$build/share" -path '*/vga/color.dat' | head -1)")")
mkdir sprites sprites_none
cp "$data/vga/color.dat" sprites/color.dat
cp "$data/herc/mono.dat" sprites/mono.dat
ln -s color.dat sprites/link.dat
cp game.keys sprites/
while IFS='|' read -r name dir args line; do
    read -r -a words <<<"${args//@data/$data}"
    run "$name" bash -c 'cd "$0" && exec "$@"' "$dir" "$bin/qorin3" --headless --keys ../game.keys \
        "${words[@]}"
    expect "$name" 2 "qorin3: ${line//@data/$data}"
    cmp -s sprites/color.dat "$data/vga/color.dat" && cmp -s sprites/mono.dat "$data/herc/mono.dat" ||
        fail "$name: a sprite file was written"
    [ -z "$(ls sprites_none)" ] || fail "$name: $(ls sprites_none) was written"
done <<'EOF2'
trace|sprites|--trace color.dat|--trace 'color.dat' is the same file as the sprite file 'color.dat'
record|sprites|--record color.dat|--record 'color.dat' is the same file as the sprite file 'color.dat'
screenshot|sprites|--screenshot ./color.dat|--screenshot './color.dat' is the same file as the sprite file 'color.dat'
text|sprites|--text-screen link.dat|--text-screen 'link.dat' is the same file as the sprite file 'color.dat'
diagram|sprites|--diagram 1:color.dat|--diagram 1 'color.dat' is the same file as the sprite file 'color.dat'
mono|sprites|--adapter herc --trace mono.dat|--trace 'mono.dat' is the same file as the sprite file 'mono.dat'
first|sprites_none|--trace color.dat|--trace 'color.dat' is the same file as the sprite file 'color.dat'
data|sprites_none|--trace @data/vga/color.dat|--trace '@data/vga/color.dat' is the same file as the sprite file '@data/vga/color.dat'
EOF2
run other bash -c 'cd sprites && exec "$0" --headless --keys game.keys --adapter herc --trace c.jsonl \
    --screenshot x.png' "$bin/qorin3"
expect other 0 ""
echo "ok: an output that is the sprite file the run reads is refused with status 2"

# --- the run's own descriptors as outputs: written where they stand, pipes too ---
"$bin/qorin3" --headless --keys game.keys --screenshot ref.png --text-screen ref.txt \
    --diagram 1:ref-d.png 2>/dev/null
while IFS='|' read -r name ref args; do
    read -r -a words <<<"$args"
    rm -f got
    set +e
    case $name in
        *stderr*) "$bin/qorin3" --headless --keys game.keys "${words[@]}" 2>&1 >/dev/null | cat >got ;;
        *fd3*) "$bin/qorin3" --headless --keys game.keys "${words[@]}" 3>&1 >/dev/null | cat >got ;;
        *) "$bin/qorin3" --headless --keys game.keys "${words[@]}" | cat >got ;;
    esac
    status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 0 ] || fail "$name: status $status"
    cmp -s got "$ref" || fail "$name: not what a file gets ($(wc -c <got) bytes)"
done <<'EOF2'
shot-stdout|ref.png|--screenshot /dev/stdout
text-stderr|ref.txt|--text-screen /dev/stderr
diagram-fd3|ref-d.png|--diagram 1:/dev/fd/3
text-proc-fd3|ref.txt|--text-screen /proc/self/fd/3
EOF2
# --record - is standard output, as --trace - is: never a file named '-'.
cp game.keys ./-
set +e
"$bin/qorin3" --headless --keys ./- --record - 2>/dev/null | cat >dash.rec
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || fail "record-dash: status $status"
[ "$(cat ./-)" = "$game" ] || fail "record-dash: the key script './-' was overwritten"
head -1 dash.rec | grep -q '^#record v2 program=qorin3 ' || fail "record-dash: $(head -1 dash.rec)"
run replay "$bin/qorin3" --headless --keys dash.rec
expect replay 0 ""
# Two outputs on one stream are refused, whatever names it.
for args in "--trace - --record -" "--trace - --record /dev/stdout" \
    "--record /dev/fd/1 --screenshot /dev/stdout"; do
    read -r -a words <<<"$args"
    set +e
    "$bin/qorin3" --headless --keys game.keys "${words[@]}" 2>one.err | cat >one.out
    status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 2 ] && grep -q "is the same file as" one.err && [ ! -s one.out ] ||
        fail "$args: status $status, $(cat one.err), $(wc -c <one.out) bytes out"
done
echo "ok: outputs on the run's own descriptors are written where they stand; --record - is standard output"

# --- closed standard streams: the files a run opens never take their places ---
# The diagram of a shot never played gives an error line; with standard error closed
# the trace, opened first, would get it.
while IFS='|' read -r name closed args; do
    read -r -a words <<<"$args"
    rm -f closed.jsonl closed.rec
    set +e
    case $closed in
        0) timeout 60 "$bin/qorin3" --headless --keys game.keys "${words[@]}" <&- 2>/dev/null ;;
        1) timeout 60 "$bin/qorin3" --headless --keys game.keys "${words[@]}" >&- 2>/dev/null ;;
        2) timeout 60 "$bin/qorin3" --headless --keys game.keys "${words[@]}" 2>&- ;;
        all) timeout 60 "$bin/qorin3" --headless --keys game.keys "${words[@]}" <&- >&- 2>&- ;;
    esac
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "$name: status $status, not 1"
    if [ -e closed.jsonl ]; then
        valid_jsonl closed.jsonl
        [ "$(tail -1 closed.jsonl)" = '{"ev":"end","status":1}' ] ||
            fail "$name: the trace ends with $(tail -1 closed.jsonl)"
    fi
    [ -e closed.rec ] || [ -e closed.jsonl ] || fail "$name: nothing was written"
    [ ! -e closed.rec ] || ! grep -q 'no shot' closed.rec ||
        fail "$name: an error line in the record: $(cat closed.rec)"
done <<'EOF2'
stdin|0|--trace closed.jsonl --record closed.rec --diagram 9:d.png
stdout|1|--trace closed.jsonl --record closed.rec --diagram 9:d.png
stderr|2|--trace closed.jsonl --diagram 9:d.png
stderr-record|2|--record closed.rec --diagram 9:d.png
all|all|--trace closed.jsonl --record closed.rec --diagram 9:d.png
EOF2
echo "ok: with standard input, output or error closed, the run's files hold only their own lines"

# --- start-up refusals: status 1, the text screen, one line ---
mkdir folder plain other
mkdir folder/color.dat
echo "0123456789" >plain/color.dat
cp "$(find "$build/share" -path '*/vga/color.dat' | head -1)" other/color.dat
chmod 000 other/color.dat
chmod 777 other
cp game.keys other/
while IFS='|' read -r name dir who line screen; do
    if [ "$who" = nobody ]; then
        command -v setpriv >/dev/null || fail "setpriv is missing"
        run "$name" bash -c "cd $dir && exec setpriv --reuid=65534 --regid=65534 --clear-groups \
            '$bin/qorin3' --headless --keys game.keys --text-screen screen.txt"
    else
        run "$name" bash -c "cd $dir && exec '$bin/qorin3' --headless --keys ../game.keys \
            --text-screen screen.txt"
    fi
    expect "$name" 1 "qorin3: $line"
    grep -qF "$screen" "$dir/screen.txt" || fail "$name: the text screen lacks '$screen'"
done <<'EOF'
folder|folder|root|cannot read the sprite file 'color.dat': Is a directory|color.dat cannot be read: Is a directory.
plain|plain|root|the sprite file 'color.dat' is not one for vga 640 x 480: it needs 2636 bytes of ten images, but it has only 11 bytes|but it has only 11 bytes.
unreadable|other|nobody|cannot read the sprite file 'color.dat': Permission denied|color.dat cannot be read: Permission denied.
EOF
echo "ok: a sprite file that cannot be read or is not for the mode ends the run with status 1"

# --- the window scale: from 1 to 32, checked before any window is looked for ---
for scale in 0 33 3355444 6710887; do
    run scale env -u DISPLAY -u WAYLAND_DISPLAY "$bin/qorin3" --scale "$scale"
    expect scale 2 "qorin3: --scale takes a whole number from 1 to 32, not '$scale'"
done
run scale env -u DISPLAY -u WAYLAND_DISPLAY "$bin/qorin3" --scale 32
[ "$status" -eq 1 ] && grep -q "no display" scale.err || fail "scale 32: $status $(cat scale.err)"
echo "ok: the window scale's bounds"

# --- outside bytes in messages: escaped, never raw ---
printf 'Tab \033]0;owned\007\n' >esc.keys
printf 'Tab F\0oo\n' >nul.keys
nl_name=$'new\nline.keys'
echo Foo >"$nl_name"
while IFS='|' read -r name file line; do
    run "$name" "$bin/qorin3" --headless --keys "$(printf "$file")"
    expect "$name" 2 "qorin3: $line"
done <<'EOF'
esc|esc.keys|esc.keys:1: bad key '\x1b]0;owned\x07': not a key
nul|nul.keys|nul.keys:1: bad key 'F\x00oo': unexpected characters after the key
newline|new\nline.keys|new\x0aline.keys:1: bad key 'Foo': unknown key name
EOF
echo "ok: messages show outside bytes escaped"

# --- F12 in a script: at most 100 pictures a run, into ~/Pictures when no pictures
# folder is set up (xdg-user-dir, where it is there, then names HOME itself) ---
mkdir -p f12home/Pictures f12conf
echo 'F12*800 Esc' >f12.keys
run f12 env HOME="$work/f12home" XDG_CONFIG_HOME="$work/f12conf" \
    "$bin/vuzuvivi" --headless --keys f12.keys
expect f12 0 "vuzuvivi: F12 takes at most 100 pictures a run: no more are taken"
[ "$(find f12home/Pictures -name 'vuzuvivi-*.png' | wc -l)" -eq 100 ] ||
    fail "f12: $(find f12home/Pictures -name '*.png' | wc -l) pictures in ~/Pictures"
[ -z "$(find f12home -maxdepth 1 -name '*.png')" ] || fail "f12: pictures in HOME"
echo "ok: F12 takes at most 100 pictures a run, into ~/Pictures"

# --- signals: the end event with the signal, the final files, 128 + the signal ---
python3 -c 'print("Tab*10000 " * 20 + "Esc")' >endless.keys
for sig in INT:2 TERM:15 HUP:1; do
    name=${sig%%:*}
    n=${sig##*:}
    rm -f sig.jsonl sig.png sig.txt
    set +e
    "$bin/vuzuvivi" --headless --keys endless.keys --trace sig.jsonl --screenshot sig.png \
        --text-screen sig.txt 2>"$name.err" &
    pid=$!
    for _ in $(seq 100); do
        [ "$(cat sig.jsonl 2>/dev/null | grep -c '"ev":"rest"')" -gt 2 ] && break
        sleep 0.1
    done
    kill -"$name" "$pid"
    wait "$pid"
    status=$?
    set -e
    expect "$name" $((128 + n)) ""
    [ "$(tail -1 sig.jsonl)" = "{\"ev\":\"end\",\"signal\":$n,\"status\":$((128 + n))}" ] ||
        fail "$name: the trace ends with $(tail -1 sig.jsonl)"
    valid_jsonl sig.jsonl
    [ -s sig.png ] && [ "$(wc -l <sig.txt)" -eq 25 ] || fail "$name: no final screen"
done
echo "ok: INT, TERM and HUP end a headless run with its end event and final files"

# --- a signal while an output or the key script waits (a stalled reader, a FIFO
# nobody opens): 128 + the signal at once, and the end event where the trace can take it.
# The cases run side by side, each in a folder of its own, under a time bound. ---
printf 'Tab Esc\n' >short.keys
cases=$(
    cat <<'EOF2'
trace-stalled|INT|2|endless.keys|--trace stalled --trace-steps|cannot write the trace 'stalled': Interrupted system call|
trace-stalled-term|TERM|15|endless.keys|--trace stalled --trace-steps|cannot write the trace 'stalled': Interrupted system call|
trace-nobody|HUP|1|short.keys|--trace nobody|cannot write the trace 'nobody': Interrupted system call|
record-nobody|INT|2|short.keys|--trace wait.jsonl --record nobody|cannot write the record 'nobody': Interrupted system call|{"ev":"end","signal":2,"status":130}
shot-nobody|TERM|15|short.keys|--trace wait.jsonl --screenshot nobody|cannot write the screenshot 'nobody': Interrupted system call|{"ev":"end","signal":15,"status":143}
text-nobody|HUP|1|short.keys|--trace wait.jsonl --text-screen nobody|cannot write the text screen 'nobody': Interrupted system call|{"ev":"end","signal":1,"status":129}
keys-nobody|INT|2|nobody|--trace wait.jsonl||
EOF2
)
declare -A pids readers watchdogs
while IFS='|' read -r name sig n keys args line end; do
    mkdir "w-$name"
    cp endless.keys short.keys "w-$name/"
    mkfifo "w-$name/stalled" "w-$name/nobody"
    read -r -a words <<<"$args"
    if [[ $args == *stalled* ]]; then
        sleep 120 <"w-$name/stalled" >/dev/null &  # opens it for reading and never reads
        readers[$name]=$!
    fi
    (cd "w-$name" && exec "$bin/vuzuvivi" --headless --keys "$keys" "${words[@]}" \
        2>"../$name.err") &
    pids[$name]=$!
    # A bound on the run, which never holds the test's output.
    (sleep 90 && kill -KILL "${pids[$name]}") >/dev/null 2>&1 &
    watchdogs[$name]=$!
done <<<"$cases"
# Each is signalled once it waits: asleep at five looks in a row, 50 ms apart.
while IFS='|' read -r name sig n keys args line end; do
    asleep=0
    for _ in $(seq 200); do
        state=$(awk '{print $3}' "/proc/${pids[$name]}/stat" 2>/dev/null || true)
        if [ "$state" = S ]; then asleep=$((asleep + 1)); else asleep=0; fi
        [ "$asleep" -lt 5 ] || break
        sleep 0.05
    done
    kill -"$sig" "${pids[$name]}"
done <<<"$cases"
while IFS='|' read -r name sig n keys args line end; do
    set +e
    wait "${pids[$name]}"
    status=$?
    kill "${watchdogs[$name]}" 2>/dev/null
    set -e
    [ -z "${readers[$name]:-}" ] || kill "${readers[$name]}" 2>/dev/null || true
    expect "$name" $((128 + n)) "${line:+vuzuvivi: $line}"
    if [ -n "$end" ]; then
        valid_jsonl "w-$name/wait.jsonl"
        [ "$(tail -1 "w-$name/wait.jsonl")" = "$end" ] ||
            fail "$name: the trace ends with $(tail -1 "w-$name/wait.jsonl")"
    fi
done <<<"$cases"
[ ! -e w-keys-nobody/wait.jsonl ] || fail "keys-nobody: the run began"
echo "ok: a signal while an output or the key script waits ends the run at once with 128 + the signal"
