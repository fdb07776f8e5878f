#!/usr/bin/env bash
# Network play from a real SDL window under Xvfb, the other way round: a headless table
# on 127.0.0.1 (player 1, from its key script, which plays two shots and then runs out at
# its next turn would it come) and a dorva window that joins it as player 2. The window's
# player types his handicap and two shots with xdotool, sees the table's two shots at
# their pace, and leaves by Esc at his next turn: the window ends with status 0, the table
# waits and gives the match to player 1 by its drop rule. Every hash agrees (neither side
# stops), the window's record is the table's up to the forfeit with no Esc in either, and
# the window's last screen is the headless replay of its record. Skips (status 0) only
# where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_join_test.sh BUILD_DIR}"

table=""
trap '[ -z "$table" ] || kill -9 "$table" 2>/dev/null || true; win_cleanup' EXIT

# The first four shots of a golden record of the computer against itself, as a person's
# keys: player 1 plays the first two, player 2 the third and the fourth and is at turn
# for the fifth.
shot1=(Left*23 Up*9 S-Up f Right*11 s Left*2 Down*11 S-Left*3 Tab)
shot2=(Right*44 Down*9 S-Right*8 S-Up*3 f Right s Left*8 Up S-Left*2 S-Up Tab)
shot3=(Left*18 Down*14 S-Left S-Down*6 f Left s Up*8 S-Left*2 S-Up*2 Tab)
shot4=(Right*18 Up*23 S-Right f Left*8 s Left Up*11 S-Left S-Up Tab)
printf '%s\n' "1 0*2 Enter" "${shot1[*]}" "${shot2[*]}" >"$work/t.keys"
: >"$work/t.err"
(cd "$work" && exec timeout 120 "$build/bin/dorva" --headless --host 127.0.0.1:0 --keys t.keys \
    --drop won --drop-wait 1 --trace t.jsonl --record t.rec 2>t.err) &
table=$!
addr=""
for _ in $(seq 200); do
    addr=$(sed -n 's/^dorva: the table is open; join it with --join //p' "$work/t.err")
    [ -n "$addr" ] && break
    sleep 0.05
done
[ -n "$addr" ] || fail "table: no join address: $(cat "$work/t.err")"

start_game joiner dorva --scale 1 --join "$addr" --record j.rec
type_tokens text:100 Enter
type_tokens wait:display
# The table's two shots, then the window's player's two.
wait_event rest
wait_event rest
type_tokens "${shot3[@]}" wait:rest
type_tokens "${shot4[@]}" wait:rest
type_tokens Esc
pid=$game_pid
wait_exit "Esc at the joiner's turn"
check_clean "$pid" j.rec
set +e
wait "$table"
status=$?
set -e
table=""
[ "$status" -eq 0 ] || fail "table: status $status: $(cat "$work/t.err")"
grep -qx "dorva: player 2 has joined" "$work/t.err" &&
    grep -qx "dorva: player 1 wins the match: player 2 has gone" "$work/t.err" ||
    fail "table: $(cat "$work/t.err")"
echo "ok: a window joins a headless table, plays its seat's shots and leaves by Esc; the table gives the match to player 1"

trec=$work/t.rec jrec=$cur_dir/j.rec
! grep -qw Esc "$trec" "$jrec" || fail "the Esc is in a record"
[ "$(grep -c '^#hash ' "$trec")" -eq 4 ] || fail "the table's record has not four hashes: $(cat "$trec")"
until_forfeit=$(sed '/^#forfeit /,$d' "$trec")
[ "$(head -n -1 "$jrec")" = "$until_forfeit" ] ||
    fail "the window's record is not the table's: $(diff "$trec" "$jrec" | head -5)"
(cd "$work" && timeout 60 "$build/bin/dorva" --headless --keys "$jrec" --screenshot r.png 2>r.err) ||
    fail "the window's record does not replay: $(cat "$work/r.err")"
"$win_py" "$helpers/pngcmp.py" same "$cur_dir/shot.png" "$work/r.png" ||
    fail "the window's last screen is not its record's, replayed headless"
echo "ok: the window's record is the table's up to the forfeit, its hashes the table's, its last screen the replay's"
