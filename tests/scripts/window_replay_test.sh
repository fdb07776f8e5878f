#!/usr/bin/env bash
# Recorded runs in the real window under Xvfb, keys typed by xdotool: --record of a few
# turns in each program, whose record typed again headless gives the window's trace and
# final screen; --play of a record in the window (paused with Space, the person's keys
# after its end, a hash that differs handing over with one line, a record whose keys run
# out leaving the person's shots unchecked, Esc ending it); F12
# writes the screen into the pictures folder and names it in the title, in a control
# and while the balls roll, without reaching the game; F3 and Shift+F3 in a record.
# Skips (status 0) only where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_replay_test.sh BUILD_DIR}"

# record_case NAME PROG ARGS -- TOKEN...: the keys typed in the window with --record,
# then the close; the record played headless gives the window's trace and screenshot.
record_case() {
    local name=$1 prog=$2
    shift 2
    local args=() tokens=()
    split_args "$@"
    start_game "$name" "$prog" --scale 1 --record rec.keys "${args[@]}"
    type_tokens "${tokens[@]}"
    close_window rec.keys
    (cd "$work" && timeout 120 "$build/bin/$prog" --headless --keys "$cur_dir/rec.keys" \
        --trace "$name.headless.jsonl" --screenshot "$name.headless.png" 2>"$name.headless.err") ||
        fail "$name: the record did not replay: $(cat "$work/$name.headless.err")"
    check_same_run "$name"
    [ "$(grep -c '^#hash ' "$cur_dir/rec.keys")" -eq "$(events rest)" ] ||
        fail "$name: not a hash line for every shot"
    echo "ok: $name: the window's record replays headless to its trace and screen"
}

# Gentle shots, so that the balls come to rest soon.
# F3 and Shift+F3 replay the last shot; a key typed while it plays ends it.
record_case rec-qorin3 qorin3 -- \
    text:120 Enter text:200 Enter wait:display Right*3 f Left*9 Tab wait:launch '!Left*2' \
    wait:rest F3=F3 wait:replay Up S-Right s Left Tab wait:rest r Down Tab wait:rest \
    shift+F3=S-F3 wait:replay Left
[ "$(grep -c '"ev":"replay"' "$work/rec-qorin3/trace.jsonl")" -eq 2 ] &&
    grep -q '^F3\|S-F3' "$work/rec-qorin3/rec.keys" || fail "rec-qorin3: the replays are not in the record"
record_case rec-dorva dorva --adapter ega -- \
    text:300 Enter text:240 Enter wait:display f Left*10 Left*2 g Right Down Tab wait:rest \
    Down*4 f Right*2 Tab wait:launch '!d' '!Tab' wait:rest Left
record_case rec-vuzuvivi vuzuvivi --adapter herc -- \
    wait:display f Left*5 r Right*3 Space Space S-Up Tab wait:rest f Left*6 Tab wait:launch \
    '!Esc' wait:rest Up

# --- --play: the record of the practice table played in the window ---
rec=$work/rec-vuzuvivi/rec.keys
shots=$(grep -c '^#hash ' "$rec")

# wait_title TEXT: the window's title shows TEXT.
wait_title() {
    local _
    for _ in $(seq 300); do
        xdotool getwindowname "$win" 2>/dev/null | grep -qF "$1" && return 0
        kill -0 "$game_pid" 2>/dev/null || fail "$cur: the program ended early"
        sleep 0.05
    done
    fail "$cur: the title never showed '$1' (it is '$(xdotool getwindowname "$win")')"
}

# The playback paused while the balls roll, resumed, then the person's Tab: the run is
# the record's with that Tab after it.
{
    cat "$rec"
    echo Tab
} >"$work/play.keys"
(cd "$work" && timeout 120 "$build/bin/vuzuvivi" --headless --keys play.keys \
    --trace play.headless.jsonl --screenshot play.headless.png) || fail "play: headless"
start_game play vuzuvivi --scale 1 --play "$rec"
wait_event launch
timeout 10 xdotool key space || fail "play: xdotool cannot type"
sleep 0.5
grab "$work/play.a.png" || fail "play: cannot read the window"
sleep 1
grab "$work/play.b.png" || fail "play: cannot read the window"
"$win_py" "$helpers/pngcmp.py" same "$work/play.a.png" "$work/play.b.png" ||
    fail "play: the balls rolled on while paused"
[ "$(events rest)" -eq 0 ] || fail "play: the shot came to rest while paused"
timeout 10 xdotool key space || fail "play: xdotool cannot type"
wait_title "end of the playback"
[ "$(events rest)" -eq "$shots" ] || fail "play: $(events rest) shots played, the record has $shots"
typed=$(keys_read)
seen[rest]=$shots
type_tokens Tab wait:rest
close_window
check_same_run play
echo "ok: play: the record played in the window, paused and resumed, then the person's keys"

# A record whose second shot differs: the playback stops there with one line naming the
# shot, and the person's keys take over.
sed '0,/^#hash 2 /s/^#hash 2 .*/#hash 2 0123456789abcdef/' "$rec" >"$work/bad.keys"
start_game bad vuzuvivi --scale 1 --play "$work/bad.keys"
wait_title "shot 2 differs from its record"
[ "$(events rest)" -eq 2 ] || fail "bad: $(events rest) shots before the playback stopped"
typed=$(keys_read)
seen[rest]=2
type_tokens Tab wait:rest
close_window
[ "$(events rest)" -eq 3 ] || fail "bad: the person's Tab did not shoot"
grep -Eqx 'vuzuvivi: shot 2 differs from its record: state hash [0-9a-f]{16}, recorded 0123456789abcdef' \
    "$work/bad.err" || fail "bad: $(cat "$work/bad.err")"
echo "ok: bad: a hash that differs stops the playback with one line; the keys are the person's"

# A record whose keys run out before its last recorded shot: the playback hands over,
# and the person's shot is theirs, not checked against the record; one line says which
# shot was not.
awk -v n="$shots" '{l[NR] = $0} $0 ~ "^#hash " n " " {k = NR - 1} END {for (i = 1; i <= NR; i++) if (i != k) print l[i]}' \
    "$rec" >"$work/short.keys"
start_game short vuzuvivi --scale 1 --play "$work/short.keys"
wait_title "end of the playback"
[ "$(events rest)" -eq $((shots - 1)) ] || fail "short: $(events rest) shots in the playback"
typed=$(keys_read)
seen[rest]=$((shots - 1))
type_tokens Tab wait:rest
wait_title "keys run out before shot $shots"
close_window
[ "$(events rest)" -eq "$shots" ] || fail "short: the person's Tab did not shoot"
[ "$(cat "$work/short.err")" = "vuzuvivi: the record's keys run out before shot $shots: shot $shots was not checked" ] ||
    fail "short: $(cat "$work/short.err")"
echo "ok: short: a record that runs out hands over; the person's shots are not checked against it"

# Esc ends the program in the middle of the playback.
start_game esc vuzuvivi --scale 1 --play "$rec"
wait_event launch
pid=$game_pid
timeout 10 xdotool key Escape || fail "esc: xdotool cannot type"
wait_exit "Esc during the playback"
check_clean "$pid"
[ "$(events rest)" -lt "$shots" ] || fail "esc: the whole record was played"
echo "ok: esc: Esc ends the program during the playback"

# --- F12 ---
home=$work/home
mkdir -p "$home/.config" "$home/Shots"
echo "XDG_PICTURES_DIR=\"\$HOME/Shots\"" >"$home/.config/user-dirs.dirs"
# In the force gauge, and twice while the balls roll: the run is the one without F12.
HOME=$home run_headless f12 qorin3 -- text:120 Enter text:200 Enter wait:display f Left*6 \
    Tab wait:launch F12= F12= wait:rest Right*2
HOME=$home start_game f12 qorin3 --scale 1
type_tokens text:120 Enter text:200 Enter wait:display f Left*6 Tab wait:launch F12= F12= \
    wait:rest Right*2 F12=
wait_title "qorin3-"
name=$(xdotool getwindowname "$win" | sed 's/^qorin3: //')
[[ $name =~ ^qorin3-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ ]] || fail "f12: the title names '$name'"
[ -f "$home/Shots/$name" ] || fail "f12: $name is not in the pictures folder"
close_window
check_same_run f12
[ "$(ls "$home/Shots" | wc -l)" -eq 3 ] || fail "f12: $(ls "$home/Shots" | wc -l) pictures, not 3"
"$win_py" "$helpers/pngcmp.py" same "$home/Shots/$name" "$cur_dir/shot.png" ||
    fail "f12: the picture is not the screen"
echo "ok: f12: the screen in the pictures folder, named in the title; the game never saw the key"
