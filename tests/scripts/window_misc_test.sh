#!/usr/bin/env bash
# The window apart from play, under Xvfb: the Hercules mode gets a 4:3 window (720 x
# 540 at scale 1, after the 640 x 480 of the text screen); a start-up message (an
# adapter the programs refuse) stays shown until a key or the close request, said at
# once in one line on standard error, and the run then ends with status 1 and nothing
# left behind; with no display at all each program says so in one line (asking whether
# DISPLAY is set only where it is not) and ends with status 1; INT, TERM and HUP end a
# run with the signal in its end event, its screenshot and status 128 plus the signal;
# the window destroyed or its display shut down ends it with one line, the end event and
# status 1. Skips (status 0) only where Xvfb is not installed.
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

# --- no display at all: one line saying so (the hint only where DISPLAY is not set),
# and no invisible window waiting ---
for prog in qorin3 dorva vuzuvivi; do
    for display in "" :4242; do
        hint=" (is DISPLAY set?)"
        [ -n "$display" ] && hint=""
        set +e
        if [ -z "$display" ]; then
            out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
                timeout 20 "$build/bin/$prog" 2>&1 >/dev/null)
        else
            out=$(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=$display \
                timeout 20 "$build/bin/$prog" 2>&1 >/dev/null)
        fi
        status=$?
        set -e
        [ $status -eq 1 ] || fail "$prog with no display '$display': status $status, expected 1"
        line="$prog: no display to open the window on$hint; --headless runs without one"
        [ "$out" = "$line" ] || fail "$prog with no display '$display': not the one line: $out"
    done
done
echo "ok: without a display each program says so in one line and ends"

# --- INT, TERM and HUP: the end event with the signal, the screenshot, 128 + the signal ---
for sig in INT:2 TERM:15 HUP:1; do
    name=${sig%%:*}
    n=${sig##*:}
    start_game "sig_$name" qorin3 --scale 1
    type_tokens text:120 Enter text:200 Enter wait:display
    kill -"$name" "$game_pid"
    want_status=$((128 + n)) wait_exit "SIG$name"
    [ "$(tail -1 "$cur_dir/trace.jsonl")" = "{\"ev\":\"end\",\"signal\":$n,\"status\":$((128 + n))}" ] ||
        fail "sig_$name: the trace ends with $(tail -1 "$cur_dir/trace.jsonl")"
    [ -s "$cur_dir/shot.png" ] || fail "sig_$name: no screenshot"
    [ ! -s "$work/sig_$name.err" ] || fail "sig_$name: $(cat "$work/sig_$name.err")"
done
echo "ok: INT, TERM and HUP end the window's run with its end event and screenshot"

# --- the window destroyed, the display lost: one line, the end event, status 1 ---
start_game destroyed qorin3 --scale 1
type_tokens text:120 Enter text:200 Enter wait:display
timeout 10 xdotool windowclose "$win" || fail "destroyed: xdotool cannot destroy the window"
want_status=1 wait_exit "the window destroyed"
grep -Eqx "qorin3: lost the window on the display '$DISPLAY': Bad[A-Za-z]+ \(.*\)" \
    "$work/destroyed.err" || fail "destroyed: not the one line: $(cat "$work/destroyed.err")"
[ "$(tail -1 "$cur_dir/trace.jsonl")" = '{"ev":"end","status":1}' ] ||
    fail "destroyed: the trace ends with $(tail -1 "$cur_dir/trace.jsonl")"

# A display of its own, shut down under the running program.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display2" >"$work/xvfb2.log" 2>&1 &
xvfb2=$!
trap 'kill "$xvfb2" 2>/dev/null || true; win_cleanup' EXIT
for _ in $(seq 300); do
    [ -s "$work/display2" ] && break
    sleep 0.1
done
lost_display=":$(head -1 "$work/display2")"
DISPLAY=$lost_display start_game lost qorin3 --scale 1
DISPLAY=$lost_display type_tokens text:120 Enter text:200 Enter wait:display
kill "$xvfb2"
want_status=1 wait_exit "the display lost"
[ "$(cat "$work/lost.err")" = "qorin3: lost the connection to the display '$lost_display'" ] ||
    fail "lost: not the one line: $(cat "$work/lost.err")"
[ "$(tail -1 "$cur_dir/trace.jsonl")" = '{"ev":"end","status":1}' ] ||
    fail "lost: the trace ends with $(tail -1 "$cur_dir/trace.jsonl")"
echo "ok: the window destroyed or its display lost ends the run with one line and status 1"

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
