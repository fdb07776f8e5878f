#!/usr/bin/env bash
# The window apart from play, under Xvfb: the Hercules mode gets a 4:3 window (720 x
# 540 at scale 1, after the 640 x 480 of the text screen); a start-up message (an
# adapter the programs refuse) stays shown until a key or the close request, said at
# once in one line on standard error, and the run then ends with status 1 and nothing
# left behind; with no display at all each
# program says so in one line and ends with status 1. Skips (status 0) only where Xvfb
# is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_misc_test.sh BUILD_DIR}"

window_size() {
    xdotool getwindowgeometry --shell "$win" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}'
}

# --- the Hercules mode at scale 1: a 4:3 window, 720 x 540 ---
start_game herc qorin3 --adapter herc --scale 1
size=$(window_size)
[ "$size" = "640 480 " ] || fail "herc: the text screen's window is $size, not 640 480"
type_tokens text:120 Enter text:200 Enter wait:display
for _ in $(seq 100); do
    size=$(window_size)
    [ "$size" = "720 540 " ] && break
    sleep 0.1
done
[ "$size" = "720 540 " ] || fail "herc: the graphics window is $size, not 720 540"
close_window
echo "ok: the Hercules screen shows at 4:3"

# --- a start-up message stays shown until a key ---
start_game refused qorin3 --adapter cga --scale 1 --text-screen refused.txt
type_tokens text:120 Enter text:200 Enter
# Nothing can tell that the program waits but time: it must still be there, without
# its end event, a while later.
sleep 1.5
kill -0 "$game_pid" 2>/dev/null || fail "refused: the message was not held"
[ "$(events end)" -eq 0 ] || fail "refused: the run ended with the message"
pid=$game_pid
refused_line="qorin3: Sorry... CGA & MCGA & ATT400 & IBM8514 & PC3270 are not available for qorin."
[ "$(cat "$work/refused.err")" = "$refused_line" ] ||
    fail "refused: not the one line while the message is held: $(cat "$work/refused.err")"
timeout 10 xdotool key x || fail "refused: xdotool cannot type"
want_status=1 wait_exit "a key"
want_status=1 check_clean "$pid" refused.txt
grep -q "are not available for" "$cur_dir/refused.txt" ||
    fail "refused: no message on the text screen"
echo "ok: a start-up message is held until a key; ended with status 1"

# --- ... or until the close request ---
start_game refused_close vuzuvivi --adapter pc3270 --scale 1 --text-screen refused.txt
want_status=1 close_window refused.txt
grep -q "are not available for billiard" "$cur_dir/refused.txt" ||
    fail "refused_close: no message on the text screen"
echo "ok: the close request ends a held start-up message with status 1"

# --- no display at all: one line saying so, and no invisible window waiting ---
for prog in qorin3 dorva vuzuvivi; do
    set +e
    out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        timeout 20 "$build/bin/$prog" 2>&1 >/dev/null)
    status=$?
    set -e
    [ $status -eq 1 ] || fail "$prog with no display: status $status, expected 1"
    # One line is the program's; libraries tried on the way may add their own.
    line="$prog: no display to open the window on (is DISPLAY set?); --headless runs without one"
    if [ "$(grep -c "^$prog:" <<<"$out")" -ne 1 ] || ! grep -qxF "$line" <<<"$out"; then
        fail "$prog with no display: not the one line expected: $out"
    fi
done
echo "ok: without a display each program says so and ends"

# --- an SDL library without a function the window needs: one line saying so. The
# programs load SDL only for the window, so a headless run starts without it ---
mkdir -p "$work/badsdl"
echo 'int SDL_Init(unsigned f) { return (int)f; }' >"$work/badsdl/sdl.c"
cc -shared -fPIC -o "$work/badsdl/libSDL2-2.0.so.0" "$work/badsdl/sdl.c"
set +e
out=$(cd "$work" && LD_LIBRARY_PATH=$work/badsdl timeout 20 "$build/bin/qorin3" --scale 1 2>&1 >/dev/null)
status=$?
set -e
[ $status -eq 1 ] || fail "window with a broken SDL: status $status, expected 1"
if [ "$(grep -c "^qorin3:" <<<"$out")" -ne 1 ] || ! grep -q "^qorin3: .*SDL has no SDL_" <<<"$out"; then
    fail "window with a broken SDL: not the one line expected: $out"
fi
for prog in qorin3 dorva vuzuvivi; do
    ! ldd "$build/bin/$prog" | grep -q libSDL2 || fail "$prog loads SDL at start-up"
done
echo "ok: a broken SDL library: the window says so and ends; no program loads SDL at start-up"
