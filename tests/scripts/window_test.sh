#!/usr/bin/env bash
# qorin3 in a real SDL window: under Xvfb, keys typed with xdotool and the window closed
# as a desktop closes it (a WM_DELETE_WINDOW message). The run must end with status 0,
# the window must show the final screen pixel for pixel, and the same keys typed headless
# must give the same screenshot. Also: the window keeps a 4:3 picture for the Hercules
# mode, and a close request ends the program on the text screen and while balls roll.
# Skips (status 0) only where Xvfb is not installed.
set -euo pipefail

build=${1:?usage: window_test.sh BUILD_DIR}
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
helpers=$repo/tests/window
game=$build/bin/qorin3
py=/usr/bin/python3   # the system's, which has python3-xlib

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed"
    exit 0
fi
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is not installed"; exit 1; }
"$py" -c 'import Xlib' 2>/dev/null || { echo "FAIL: python3-xlib is not installed"; exit 1; }
[ -x "$game" ] || { echo "FAIL: $game is missing"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for f in "$work"/*.err; do
        [ -s "$f" ] && { echo "--- $f"; tail -20 "$f"; }
    done
    exit 1
}

# Xvfb picks a free display itself and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start in time"
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Without a graphics card the program draws with SDL's own renderer. With one, Xvfb's
# OpenGL is still Mesa's software one, which leaves allocations behind in libraries it
# unloads where the leak checker of a sanitized build cannot place them: use SDL's own
# renderer there too.
if [ -e /dev/dri ]; then
    export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
fi
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/lsan.supp:print_suppressions=0}

win=""
# start_game NAME ARGS...: qorin3 in the window, in $work; sets game_pid and win.
start_game() {
    local name=$1
    shift
    (cd "$work" && exec "$game" --trace "$name.jsonl" "$@" >"$name.out" 2>"$name.err") &
    game_pid=$!
    win=$(timeout 30 xdotool search --sync --onlyvisible --all --pid "$game_pid" --name '^qorin3$' |
        head -1) || true
    [ -n "$win" ] || fail "$name: no window appeared"
    timeout 10 xdotool windowfocus --sync "$win" || fail "$name: cannot focus the window"
}

# type_keys KEY...: "text:ABC" types characters, anything else is an X key name.
type_keys() {
    local k
    for k in "$@"; do
        if [[ $k == text:* ]]; then
            timeout 10 xdotool type --delay 40 "${k#text:}"
        else
            timeout 10 xdotool key "$k"
        fi
        sleep 0.05
    done
}

# wait_for NAME EVENT: the run's trace has an event of that kind.
wait_for() {
    for _ in $(seq 300); do
        grep -q "\"ev\":\"$2\"" "$work/$1.jsonl" 2>/dev/null && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "$1: the program ended early"
        sleep 0.1
    done
    fail "$1: no \"$2\" event in the trace"
}

# wait_exit NAME WHAT: the program ends within 30 s, with status 0.
wait_exit() {
    local status=""
    for _ in $(seq 300); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            set +e
            wait "$game_pid"
            status=$?
            set -e
            break
        fi
        sleep 0.1
    done
    [ -n "$status" ] || fail "$1: still running 30 s after $2"
    game_pid=""
    [ "$status" -eq 0 ] || fail "$1: exit status $status after $2"
}

# close_window NAME: send the close request; the program must end at once with status 0.
close_window() {
    timeout 10 "$py" "$helpers/xwin.py" close "$win" || fail "$1: cannot send the close request"
    wait_exit "$1" "the close request"
}

grab() { timeout 20 "$py" "$helpers/xwin.py" grab "$win" "$work/$1"; }

window_size() {
    xdotool getwindowgeometry --shell "$win" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}'
}

# --- 1. keys in the window, then the close: the same screen as headless ---
window_keys=(text:120 Return text:200 Return)
# Alt+Enter switches full screen (twice: back again) and is no game key.
table_keys=(Left Left Up shift+Right KP_Left alt+Return text:jkli alt+Return Down d)
script='"120" Enter "200" Enter Left Left Up S-Right Left j k l i Down d'

printf '%s\n' "$script" >"$work/keys.txt"
(cd "$work" && timeout 60 "$game" --headless --keys keys.txt --screenshot B.png \
    >headless.out 2>headless.err) || fail "headless run failed"

start_game play --scale 2 --screenshot A.png
type_keys "${window_keys[@]}"
wait_for play display
type_keys "${table_keys[@]}"
# The window shows the headless run's final screen once it has taken every key.
shown=""
for _ in $(seq 30); do
    grab shown.png || fail "play: cannot read the window"
    if "$py" "$helpers/pngcmp.py" shows "$work/B.png" "$work/shown.png" 2 2>"$work/shows.log"; then
        shown=yes
        break
    fi
    sleep 0.25
done
[ -n "$shown" ] || fail "play: the window does not show the headless screen: $(cat "$work/shows.log")"
close_window play
[ -f "$work/A.png" ] || fail "play: no screenshot written"
cmp -s "$work/A.png" "$work/B.png" || "$py" "$helpers/pngcmp.py" same "$work/A.png" "$work/B.png" ||
    fail "play: the window's screenshot differs from the headless one"
echo "ok: keys in the window give the headless screen; closed with status 0"

# --- 2. the Hercules mode at scale 1: a 4:3 window, 720 x 540 ---
start_game herc --adapter herc --scale 1
size=$(window_size)
[ "$size" = "640 480 " ] || fail "herc: the text screen's window is $size, not 640 480"
type_keys "${window_keys[@]}"
wait_for herc display
for _ in $(seq 50); do
    size=$(window_size)
    [ "$size" = "720 540 " ] && break
    sleep 0.1
done
[ "$size" = "720 540 " ] || fail "herc: the graphics window is $size, not 720 540"
close_window herc
echo "ok: the Hercules screen shows at 4:3"

# --- 3. the close request on the text screen ---
start_game text --scale 1
type_keys text:12
close_window text
echo "ok: closed on the text screen with status 0"

# --- 4. the close request while the balls roll ---
start_game roll --scale 1
type_keys "${window_keys[@]}"
wait_for roll display
type_keys Tab
wait_for roll launch
sleep 0.3
close_window roll
! grep -q '"ev":"rest"' "$work/roll.jsonl" || fail "roll: the balls had stopped before the close"
echo "ok: closed while the balls roll with status 0"

# --- 5. a start-up message stays shown until a key ---
start_game refused --adapter cga --scale 1 --text-screen refused.txt
type_keys "${window_keys[@]}"
sleep 1.5
kill -0 "$game_pid" 2>/dev/null || fail "refused: the message was not held"
type_keys x
wait_exit refused "a key"
grep -q "are not available for" "$work/refused.txt" || fail "refused: no message on the text screen"
echo "ok: a start-up message is held until a key"

# --- 6. no display at all: one line saying so, and no invisible window waiting ---
set +e
out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" 2>&1 >/dev/null)
status=$?
set -e
[ $status -eq 1 ] || fail "no display: status $status, expected 1"
echo "$out" | grep -q "no display to open the window on" || fail "no display: message missing: $out"
echo "ok: without a display the program says so and ends"
