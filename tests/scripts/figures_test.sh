#!/usr/bin/env bash
# The figures of a match and the history, headless, through the programs themselves:
# every match's "match" event against the figures counted apart from the programs from
# the trace (tests/figures/check_figures.py), for seeded computer matches of both
# programs, blind soak scripts and hand-made ones (runs, fouls, misses, bank shots, a
# match-ending run, new matches by R); the record's #stats lines, which a replay of the
# record reads as comments; F5 in each shot control, every pixel and the trace as they
# were after it; and the history file: two programs at once, a full disk, a folder that
# cannot be written, a corrupt line, a huge file, and --stats on each.
#   tests/scripts/figures_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "${1:-}" figures_test.sh
check="$py $here/tests/figures/check_figures.py"
bin=$build/bin

# keys_of FILE PATTERN: the key script of a match test (tests/test_*.cpp) by its start.
keys_of() {
    grep -o "R\"($2.*)\"" "$here/tests/$1" | head -1 | sed 's/^R"(//; s/)"$//'
}
qorin3_match=$(keys_of test_qorin3.cpp '"30" Enter "30" Enter')
dorva_match=$(keys_of test_dorva.cpp '"100" Enter "100" Enter')
[ -n "$qorin3_match" ] && [ -n "$dorva_match" ] || fail "the match keys of the match tests"

# --- the figures of a match ---
# figures NAME PROG ARGS...: a run with a trace, a record and a history, whose figures
# must be those counted from the trace.
figures() {
    local name=$1 prog=$2
    shift 2
    run "$name" "$prog" --trace "$name.jsonl" --record "$name.rec" --history "$name.hist" "$@"
    [ $status -eq 0 ] || fail "$name: status $status: $(cat "$name.err")"
    [ -e "$name.hist" ] || : >"$name.hist"
    $check "$name.jsonl" --record "$name.rec" --history "$name.hist" --totals totals.json \
        >/dev/null || fail "$name: the figures"
}
for case in qorin3:30:2:4 dorva:100:3:1; do
    IFS=: read -r prog num level seed <<<"$case"
    # The match ends in its win display, where the keys run out.
    printf '"%s" Enter "%s" Enter\n' "$num" "$num" >cm-$prog-$seed.keys
    figures cm-$prog-$seed $prog --keys cm-$prog-$seed.keys --computer both --level $level \
        --seed $seed
done
for seed in 1 2 3 4 5 6; do
    for prog in qorin3 dorva; do
        "$py" "$here/tests/soak/gen_keys.py" $prog $seed -o soak-$prog-$seed.keys
        figures soak-$prog-$seed $prog --keys soak-$prog-$seed.keys
    done
done
# Hand-made: misses and a foul, a new match by R, then the match tests' matches (runs,
# a bank shot, the run that ends the match), the key after the win and the next match.
echo '"30" Enter "30" Enter Tab Tab Right*40 Tab Tab r Esc' >hand-qorin3.keys
echo "$qorin3_match" | sed 's/ Esc$/ Tab Tab Esc/' >match-qorin3.keys
echo "$dorva_match" | sed 's/ Esc$/ Tab Tab Esc/' >match-dorva.keys
figures hand-qorin3 qorin3 --keys hand-qorin3.keys
figures match-qorin3 qorin3 --keys match-qorin3.keys
figures match-dorva dorva --keys match-dorva.keys
"$py" - totals.json <<'PY' || fail "the scripts do not have every figure"
import json, sys
t = json.load(open(sys.argv[1]))
for key in ("won", "reset", "run_end", "fouls", "misses", "banks", "finish_shots", "won_by_run"):
    assert t[key] > 0, (key, t)
assert t["best_run"] >= 3, t
print("ok: %(matches)d matches (%(won)d won, %(reset)d by R, %(run_end)d at the run's end), "
      "%(fouls)d fouls, %(misses)d misses, %(banks)d bank shots, runs up to %(best_run)d" % t)
PY
# The record with its #stats lines plays again event for event: they are comments (the
# computer's turns searched again, so that their events are the search's).
for name in hand-qorin3 match-dorva cm-dorva-1; do
    prog=${name#*-}
    prog=${prog%%-*}
    grep -q '^#stats ' $name.rec || fail "$name: no #stats line in the record"
    run $name-again $prog --keys $name.rec --search-again --trace $name-again.jsonl
    [ $status -eq 0 ] || fail "$name-again: status $status: $(cat $name-again.err)"
    cmp -s $name.jsonl $name-again.jsonl || fail "$name: its record played again differs"
done
echo "ok: the match events are the figures counted from the trace; the record's #stats lines too"

# --- F5 in the shot controls ---
# f5_case NAME PROG KEYS: % in KEYS stands for F5 and the key that ends its display;
# the run with it and without it end on the same screen with the same trace.
mkdir -p home/.config home/Pictures
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >home/.config/user-dirs.dirs
f5_case() {
    local name=$1 prog=$2 keys=$3 adapter=${4:-vga}
    sed 's/%[^ ]*//g' <<<"$keys" >"$name-without.keys"
    sed 's/%\([^ ]*\)/F5 F12 \1/g' <<<"$keys" >"$name-f5.keys"
    rm -f home/Pictures/*
    for k in without f5; do
        HOME=$work/home run "$name-$k" "$prog" --keys "$name-$k.keys" --trace "$name-$k.jsonl" \
            --screenshot "$name-$k.png" --adapter $adapter
        [ $status -eq 0 ] || fail "$name-$k: status $status: $(cat "$name-$k.err")"
    done
    cmp -s "$name-without.png" "$name-f5.png" || fail "$name: the screen is not as it was after F5"
    cmp -s "$name-without.jsonl" "$name-f5.jsonl" || fail "$name: F5 changed the trace"
    local shown
    for shown in home/Pictures/$prog-*.png; do
        [ -e "$shown" ] || fail "$name: no screenshot of the figures"
        cmp -s "$shown" "$name-f5.png" && fail "$name: F5 showed nothing"
    done
    return 0
}
# In each control, before any shot and after a few; the key that ends the display
# (x, Esc, Tab, r) goes no further.
f5_case aim qorin3 '"200" Enter "200" Enter Left*3 %x Left Tab %Esc Up*2 Tab'
f5_case force qorin3 '"200" Enter "200" Enter f Left*3 %Tab Left Tab f %r Tab'
f5_case spin qorin3 '"200" Enter "200" Enter s Up*3 %x Right Tab s %Esc Down Tab'
f5_case masse qorin3 '"200" Enter "200" Enter g Up*3 %x Right Tab g %Esc S-Down Tab' ega
f5_case won dorva "$(sed 's/ Tab !Space@60000 Esc$/ %x Tab !Space@60000 %x Left Tab Esc/' <<<"$dorva_match")" herc
f5_case practice vuzuvivi 'Tab %x Left Tab f %Esc Tab s %x Tab' ega64
grep -q 'F5 F12 x Tab !Space' won-f5.keys || fail "the win's keys changed: F5 not before the winning shot"
echo "ok: F5 shows the figures in every shot control, and the screen and the trace are as they were"

# --- the history file ---
echo "$dorva_match" >won.keys
won_match() {  # won_match NAME ARGS...: the dorva match of the match test, won
    run "$1" dorva --keys won.keys "${@:2}"
}
# --stats on a history: stats NAME ARGS... (its status in $status, NAME.out, NAME.err)
stats() {
    local name=$1
    shift
    set +e
    timeout 120 "$bin/dorva" --stats "$@" >"$name.out" 2>"$name.err"
    status=$?
    set -e
}
# Eight programs end their matches at once into one history: eight whole lines.
for k in 1 2 3 4 5 6 7 8; do
    ( won_match many-$k --history shared.jsonl; echo $status >many-$k.status ) &
done
wait
for k in 1 2 3 4 5 6 7 8; do
    [ "$(cat many-$k.status)" = 0 ] || fail "many-$k: status $(cat many-$k.status): $(cat many-$k.err)"
done
stats shared --history shared.jsonl --json
[ $status -eq 0 ] && [ ! -s shared.err ] || fail "--stats of eight: $status $(cat shared.err)"
"$py" - shared.jsonl shared.out <<'PY' || fail "the eight lines"
import json, sys
lines = open(sys.argv[1]).read().split("\n")
assert lines[-1] == "" and len(lines) == 9, lines
for l in lines[:-1]:
    h = json.loads(l)
    assert h["program"] == "dorva" and h["winner"] == 0 and h["figures"][0]["points"] == 7, h
out = [json.loads(l) for l in open(sys.argv[2])]
assert [o["kind"] for o in out] == ["match"] * 8 + ["player"] * 2, out
p1 = out[8]
assert (p1["who"], p1["player"], p1["matches"], p1["won"], p1["points"], p1["innings"],
        p1["average"], p1["best_average"], p1["high_run"]) == ("person", 1, 8, 8, 56, 8,
                                                             7.0, 7.0, 7), p1
PY
# A full disk: the match is played, the line is said not written, and the run ends
# with status 1 and its trace whole.
if [ -w /dev/full ]; then
    won_match full --history /dev/full --trace full.jsonl
    [ $status -eq 1 ] || fail "a full history: status $status"
    grep -q "cannot write the history '/dev/full': No space left on device" full.err ||
        fail "a full history: $(cat full.err)"
    tail -1 full.jsonl | grep -q '"ev":"end".*"status":1' || fail "a full history: the trace's end"
    stats full-read --history /dev/full
    [ $status -eq 1 ] && grep -q "cannot read the history '/dev/full': it is no file" full-read.err ||
        fail "--stats of /dev/full: $status $(cat full-read.err)"
fi
# A folder that cannot be written: the run is refused before it starts; --stats of a
# history not there yet says so.
if [ "$(id -u)" = 0 ]; then
    ro=/sys  # even root may not make files there
else
    mkdir ro && chmod 555 ro && ro=$work/ro
fi
won_match ro --history $ro/history.jsonl
[ $status -eq 1 ] && grep -q "cannot write the history '$ro/history.jsonl'" ro.err ||
    fail "a folder that cannot be written: status $status: $(cat ro.err)"
stats ro-read --history $ro/history.jsonl
[ $status -eq 0 ] && grep -q "^no match in the history '$ro/history.jsonl' yet$" ro-read.out ||
    fail "--stats of a history not there: $status $(cat ro-read.out ro-read.err)"
# Corrupt and foreign lines are said with their numbers and skipped, never lost: the
# next match goes on a line of its own after a line cut short.
head -1 shared.jsonl >corrupt.jsonl
{
    echo 'not json at all'
    echo '{"program":"pool","date":"x"}'
    echo '{"program":"dorva","date":"2027-01-01T00:00:00+0000"}'
    echo '[1,2,3]'
    printf '%s' "$(head -c 100 shared.jsonl)"
} >>corrupt.jsonl
cp corrupt.jsonl corrupt.before
stats corrupt-read --history corrupt.jsonl
[ $status -eq 0 ] || fail "--stats of corrupt lines: status $status"
diff - corrupt-read.err <<EOF2 || fail "the corrupt lines said"
dorva: corrupt.jsonl:2: not JSON, skipped
dorva: corrupt.jsonl:3: a match of 'pool', no program here, skipped
dorva: corrupt.jsonl:4: no two handicaps, skipped
dorva: corrupt.jsonl:5: not a JSON object, skipped
dorva: corrupt.jsonl:6: not JSON, skipped
dorva: 5 lines of the history skipped
EOF2
won_match corrupt-add --history corrupt.jsonl
[ $status -eq 0 ] || fail "a match after corrupt lines: $status $(cat corrupt-add.err)"
cmp -n "$(stat -c %s corrupt.before)" corrupt.before corrupt.jsonl || fail "corrupt lines lost"
[ "$(sed -n 7p corrupt.jsonl | head -c 9)" = '{"date":"' ] || fail "the new line is not a line of its own"
stats corrupt-again --history corrupt.jsonl
grep -c '  dorva  ' corrupt-again.out | grep -qx 2 || fail "two matches: $(cat corrupt-again.out)"
grep -Eq "^dorva +person, player 1 +2 +2 +14 +2 +7\.000 +7\.000 +7$" corrupt-again.out || fail "the overall figures: $(cat corrupt-again.out)"
# A huge history: 20,000 matches and a line of 20 MB, read a block at a time.
"$py" - shared.jsonl huge.jsonl <<'PY'
import sys
line = open(sys.argv[1]).readline()
with open(sys.argv[2], "w") as f:
    f.write(line * 10000)
    f.write("x" * 20_000_000 + "\n")
    f.write(line * 10000)
PY
stats huge --history huge.jsonl
[ $status -eq 0 ] || fail "--stats of a huge history: status $status $(cat huge.err)"
grep -q "huge.jsonl:10001: a line too long, skipped" huge.err || fail "the long line: $(cat huge.err)"
grep -Eq "^dorva +person, player 1 +20000 +20000 +140000 +20000 +7\.000" huge.out ||
    fail "a huge history: $(tail -3 huge.out)"
won_match huge-add --history huge.jsonl
[ $status -eq 0 ] && [ "$(tail -c 1 huge.jsonl | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "a match added to a huge history"
echo "ok: the history takes matches from two programs at once, says a full disk, a folder it cannot write and corrupt lines, and reads a huge file"
