#!/usr/bin/env bash
# Network play in a real SDL window under Xvfb: a dorva window hosting on 127.0.0.1
# (a port the system picks) says its join address on standard error and keeps it in its
# title while the seat is free (then the address to watch by); a headless joiner, who
# comes while the window waits for its player's first key, takes seat 2 and is answered
# there, and plays its two shots from its key script
# while the window's player types his two with xdotool; a headless watcher joins
# mid-match. The joiner presses Esc at his turn and leaves the match (the Esc goes
# nowhere): the window says so, waits, hands the seat to the computer by its drop rule
# and plays on until it is closed. The watcher keeps the window's record byte for byte
# and the joiner the same up to where he left; every side traces the same shots, and the
# window's last screen is the headless replay of its record. Skips (status 0) only where
# Xvfb is not installed. About 45 s: the shots roll at the window's pace.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_net_test.sh BUILD_DIR}"

joiner=""
watcher=""
end_all() {
    [ -z "$joiner" ] || kill -9 "$joiner" 2>/dev/null || true
    [ -z "$watcher" ] || kill -9 "$watcher" 2>/dev/null || true
    win_cleanup
}
trap end_all EXIT

# The first four shots of a golden record of the computer against itself, typed as a
# person's keys: player 1 scores with the first and plays the second, player 2 plays the
# third and the fourth and is at turn for the fifth (he scores through the seventh).
shot1=(Left*23 Up*9 S-Up f Right*11 s Left*2 Down*11 S-Left*3 Tab)
shot2=(Right*44 Down*9 S-Right*8 S-Up*3 f Right s Left*8 Up S-Left*2 S-Up Tab)
shot3=(Left*18 Down*14 S-Left S-Down*6 f Left s Up*8 S-Left*2 S-Up*2 Tab)
shot4=(Right*18 Up*23 S-Right f Left*8 s Left Up*11 S-Left S-Up Tab)

# bursts TOKEN...: the key tokens typed in bursts of 15 keys at most (in the array
# `typing`), so that the window's shots take little time to type.
bursts() {
    local tok take in=0
    typing=()
    for tok in "$@"; do
        tok_split "$tok"
        while [ "$t_count" -gt 0 ]; do
            [ "$in" -gt 0 ] || typing+=(burst)
            take=$((15 - in < t_count ? 15 - in : t_count))
            typing+=("${tok%\**}*$take")
            t_count=$((t_count - take))
            in=$(((in + take) % 15))
        done
    done
}

# wait_line FILE LINE: FILE holds that whole line within 30 s.
wait_line() {
    local _
    for _ in $(seq 600); do
        grep -qxF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "no line '$2' in $(basename "$1"): $(cat "$1")"
}

# wait_title TEXT: the window's title is TEXT within 10 s.
wait_title() {
    local _ title=""
    for _ in $(seq 200); do
        title=$(xdotool getwindowname "$win" 2>/dev/null) || true
        [ "$title" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$cur: the title is '$title', not '$1'"
}

# --- the window opens the table ---
t0=$SECONDS
win_title="^dorva: join with --join " start_game host dorva --scale 1 --host 127.0.0.1:0 \
    --drop computer --level 1 --seed 2 --drop-wait 2 --record h.rec
host_pid=$game_pid
addr=$(sed -n 's/^dorva: the table is open; join it with --join //p' "$work/host.err")
[[ $addr =~ ^127\.0\.0\.1:[0-9]+/[a-km-np-z2-9]{6}$ ]] ||
    fail "host: no join address of the form HOST:PORT/CODE: $(cat "$work/host.err")"
[ "${addr#*:}" != "0/${addr##*/}" ] || fail "host: the join address names port 0"
wait_title "dorva: join with --join $addr"
# The address stays in the title while the seat is free, past a notice's 4 s; the window
# meanwhile waits for its player's handicap, of which nothing is typed.
sleep 5
title=$(xdotool getwindowname "$win")
[ "$title" = "dorva: join with --join $addr" ] || fail "host: after 5 s the title is '$title'"
echo "ok: the window's table says its join address $addr on standard error and in its title," \
    "which still holds it after 5 s"

# --- a headless joiner takes seat 2 while the window waits for its player's first key:
# the table answers him there. His handicap and two shots; then Esc at his turn, and he
# leaves the match ---
printf '%s\n' "1 0*2 Enter" "${shot3[*]}" "${shot4[*]}" Esc >"$work/j.keys"
(cd "$work" && exec timeout 90 "$build/bin/dorva" --headless --join "$addr" --keys j.keys \
    --trace j.jsonl --record j.rec 2>j.err) &
joiner=$!
wait_line "$work/host.err" "dorva: player 2 has joined"
echo "ok: the table answers a joiner while the window waits for its player's key"
# The window's player types his handicap: the table then waits for player 2's.
type_tokens text:100 Enter
type_tokens wait:display
bursts "${shot1[@]}"
type_tokens "${typing[@]}" wait:rest
# Both seats taken, the title holds the address to watch by once the notice is over.
wait_title "dorva: watch with --watch $addr"
bursts "${shot2[@]}"
type_tokens "${typing[@]}" wait:rest
# A watcher comes while the joiner plays his first shot: the record so far, then the
# match live.
(cd "$work" && exec timeout 90 "$build/bin/dorva" --headless --watch "$addr" \
    --trace w.jsonl --record w.rec 2>w.err) &
watcher=$!
wait_line "$work/host.err" "dorva: a watcher has joined"
# The joiner's two shots, at the window's pace.
wait_event rest
wait_event rest

# --- the joiner's Esc: the window waits, then the computer plays his seat ---
set +e
wait "$joiner"
status=$?
set -e
joiner=""
[ "$status" -eq 0 ] || fail "joiner: status $status on leaving: $(cat "$work/j.err")"
wait_title "dorva: player 2 has left: the match waits up to 2 s for them"
wait_line "$work/host.err" "dorva: player 2 has left: the match waits up to 2 s for them"
wait_line "$work/host.err" "dorva: player 2's seat goes to the computer, at level 1"
echo "ok: the joiner's Esc leaves the match; the window says so and follows its drop rule"

# The computer plays player 2's turn (its seed chosen so that its first shot misses and
# the test waits for no more); at player 1's the window waits for its player's
# keys and runs on until it is closed.
for _ in $(seq 600); do
    last=$(grep '"ev":"judged"' "$cur_dir/trace.jsonl" | tail -1)
    [ "$(events judged)" -gt 4 ] && [[ $last == *'"order":0,'* ]] && break
    kill -0 "$host_pid" 2>/dev/null || fail "host: the window ended after the joiner left"
    sleep 0.1
done
[[ $last == *'"order":0,'* ]] || fail "host: the computer's turn in player 2's seat did not end"
grep -q '"ev":"computer".*"player":1' "$cur_dir/trace.jsonl" ||
    fail "host: no computer turn for player 2 in the trace"
sleep 1
kill -0 "$host_pid" 2>/dev/null || fail "host: the window ended at player 1's turn"
[ "$(events end)" -eq 0 ] || fail "host: the run ended at player 1's turn"
close_window h.rec
echo "ok: the window plays on with the computer in player 2's seat until it is closed"

# The watcher's table is gone: he ends too.
for _ in $(seq 300); do
    kill -0 "$watcher" 2>/dev/null || break
    sleep 0.1
done
set +e
wait "$watcher"
status=$?
set -e
watcher=""
[ "$status" -eq 0 ] || fail "watcher: status $status: $(cat "$work/w.err")"

# --- one match on every side ---
hrec=$cur_dir/h.rec
! grep -qw Esc "$hrec" "$work/j.rec" || fail "the joiner's Esc is in a record: $(cat "$hrec")"
cmp -s "$hrec" "$work/w.rec" || fail "the watcher's record is not the window's: $(diff "$hrec" "$work/w.rec" | head -5)"
# The joiner's record is the window's up to where he left, and his own figures of the
# match after it.
until_left=$(sed '/^#takeover /,$d' "$hrec")
[ "$until_left" != "$(cat "$hrec")" ] || fail "the window's record has no takeover line"
[ "$(head -n -1 "$work/j.rec")" = "$until_left" ] ||
    fail "the joiner's record is not the window's: $(diff "$hrec" "$work/j.rec" | head -5)"
tail -1 "$work/j.rec" | grep -q '^#stats match=1 end=run_end .*shots=4 ' ||
    fail "the joiner's record does not end with the figures of his four shots: $(tail -1 "$work/j.rec")"

# The record replayed headless: the window's last screen, and its trace but for the
# computer's search.
(cd "$work" && timeout 60 "$build/bin/dorva" --headless --keys "$hrec" --trace r.jsonl \
    --screenshot r.png 2>r.err) || fail "the window's record does not replay: $(cat "$work/r.err")"
"$win_py" "$helpers/pngcmp.py" same "$cur_dir/shot.png" "$work/r.png" ||
    fail "the window's last screen is not its record's, replayed headless"

# The traces: the joiner's is the window's up to where he left (then his match's figures
# and his end); the watcher's and the replay's are the window's but for the computer's
# search, which the record holds the keys of.
"$win_py" - "$cur_dir/trace.jsonl" "$work/j.jsonl" "$work/w.jsonl" "$work/r.jsonl" <<'PY' ||
import json
import sys


def load(path):
    # The seed is the table's computer's, traced where it is given.
    events = [json.loads(line) for line in open(path) if line.strip()]
    events = [e for e in events if e["ev"] != "seed"]
    # The wait per step is measured on the window's clock; what counts it goes with it.
    for e in events:
        if e["ev"] == "display":
            e.pop("dt", None)
        elif e["ev"] == "tone":
            e.pop("ms", None)
    return events


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "event %d: %s against %s" % (i + 1, json.dumps(x)[:200], json.dumps(y)[:200])
    return None if len(a) == len(b) else "%d events against %d" % (len(a), len(b))


host, joiner, watcher, replay = (load(p) for p in sys.argv[1:])
shots = [e for e in joiner if e["ev"] == "shot"]
assert len(shots) == 4 and [s["cue"] for s in shots] == [0, 0, 1, 1], shots
assert joiner[-2]["ev"] == "match" and joiner[-2]["shots"] == 4, joiner[-2]
assert joiner[-1] == {"ev": "end", "status": 0}, joiner[-1]
why = first_difference(host[: len(joiner) - 2], joiner[:-2])
assert why is None, "the joiner's trace: " + why
searched = [e for e in host if e["ev"] != "computer"]
assert len(searched) < len(host), "no computer turn"
for name, t in (("watcher", watcher), ("replay", replay)):
    why = first_difference(searched, t)
    assert why is None, "the %s's trace: %s" % (name, why)
PY
    fail "the traces differ"
echo "ok: the window's record is the watcher's, and the joiner's up to where he left; every" \
    "side traced the same shots; the record replays headless to the window's last screen" \
    "($((SECONDS - t0)) s)"
