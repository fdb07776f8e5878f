#!/usr/bin/env bash
# Recorded runs, headless: a run written with --record has a #hash line after every shot
# whose hash, computed apart from the programs from the run's own trace
# (tests/replay/hashes.py), is the one written; the record typed again gives the same
# trace and the same final screen; a record with one key changed stops at the first
# shot that differs, naming it, with status 1; a match's winning shot has its hash
# however the run ends after the win, checked as any other; --record onto a full
# device, into a folder that does not exist and onto a folder says so in one line, with
# status 1.
# F4 on the practice table takes shots back (balls, aim, force and spin, the screen as
# it was), at most 100 of them; elsewhere, and with nothing to take back, it is a key
# like any other. A record cut short plays to its last whole line; one whose keys run
# out before its recorded shots, or of another version, says so; a byte order mark or
# comments that begin #record or #hash change nothing; a record that fills the disk holds
# whole lines and replays; a long turn recorded takes no more memory than without it.
# A record holds the keys the computer and the hint typed (~) and plays them again
# whatever the search becomes; --search-again compares them with the search's; a record
# of the format before plays by searching, and names a shot the search now plays
# otherwise as one of an earlier computer player.
#   tests/scripts/replay_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "${1:-}" replay_test.sh

same_run() {
    cmp -s "$1.jsonl" "$2.jsonl" || fail "$2: the trace differs from $1's"
    cmp -s "$1.png" "$2.png" || fail "$2: the final screen differs from $1's"
}

# --- record, check the hashes apart, replay ---
for prog in qorin3 dorva vuzuvivi; do
    for case in 3:vga 8:herc; do
        seed=${case%:*} adapter=${case#*:}
        name=$prog-$seed
        "$py" "$here/tests/soak/gen_keys.py" "$prog" "$seed" --shots 12 --adapter "$adapter" \
            -o "$name.keys"
        run "$name" "$prog" --keys "$name.keys" --adapter "$adapter" --record "$name.rec" \
            --trace "$name.jsonl" --trace-steps --screenshot "$name.png"
        [ $status -eq 0 ] || fail "$name: status $status: $(cat "$name.err")"
        # The record's header names the adapter, and the replay takes it from there.
        head -1 "$name.rec" | grep -Eq "^#record v2 program=$prog adapter=$adapter computer=none level=3 seed=clock:[0-9]+ version=[0-9.]+$" ||
            fail "$name: header $(head -1 "$name.rec")"
        "$py" "$here/tests/replay/hashes.py" "$name.rec" "$name.jsonl" || fail "$name: hash lines"
        run "$name.again" "$prog" --keys "$name.rec" --trace "$name.again.jsonl" --trace-steps \
            --screenshot "$name.again.png"
        [ $status -eq 0 ] || fail "$name: the record replayed with status $status: $(cat "$name.again.err")"
        same_run "$name" "$name.again"
    done
done
echo "ok: records hash every shot as computed apart, and replay event for event"

# --- a changed key stops the replay at its shot ---
keys='"120" Enter "200" Enter Right*3 f Right*4 Tab Up*5 Tab Left*2 Tab d Tab Esc'
echo "$keys" >four.keys
run four qorin3 --keys four.keys --record four.rec
[ $status -eq 0 ] || fail "four: status $status"
[ "$(grep -c '^#hash ' four.rec)" -eq 4 ] || fail "four: $(grep -c '^#hash ' four.rec) hash lines"
sed 's/^Up\*5 Tab$/Up*6 Tab/' four.rec >four.bad
cmp -s four.rec four.bad && fail "four: the record did not change"
run four.bad qorin3 --keys four.bad --trace four.bad.jsonl
[ $status -eq 1 ] || fail "four.bad: status $status, not 1"
[ "$(wc -l <four.bad.err)" -eq 1 ] || fail "four.bad: $(cat four.bad.err)"
grep -Eq '^qorin3: shot 2 differs from its record: state hash [0-9a-f]{16}, recorded [0-9a-f]{16}$' four.bad.err ||
    fail "four.bad: $(cat four.bad.err)"
[ "$(grep -c '"ev":"shot"' four.bad.jsonl)" -eq 2 ] || fail "four.bad: it went on after shot 2"
tail -1 four.bad.jsonl | grep -qx '{"ev":"end","status":1}' || fail "four.bad: $(tail -1 four.bad.jsonl)"
echo "ok: a changed key stops the replay at its shot, with status 1"

# --- the winning shot's hash, however the run ends after the win ---
# A match played to its win by a person's keys (a golden record's keys, typed as the
# person's), then each way a run goes on or ends in the win display. Where the run goes
# on past the win display, tests/replay/hashes.py computes every shot's hash from the
# trace (the panel after the display included), and that winning hash is the one every
# ending must have: the same keys led to the same state. The line comes once, before
# the key that ends the display; the record with that line wrong stops there with
# status 1, its match won; without it (as an earlier build wrote it) the record plays all the same.
# ENDING|SHOTS after the win|KEYS after the winning shot's Tab ('!' keys well after the
# roll, so that the win display takes them): the keys run out in the win display (as
# the window closed there); Esc ends the display and then the run; a key starts the
# next match, whose shot is played, then Esc.
endings='out|0|
esc|0|!Esc@30000 Esc
next|1|!x@30000 Right*3 f Right*2 Tab Esc'
for game in qorin3:qorin3-level1:egamono:15 dorva:dorva-level2:vga:12; do
    IFS=: read -r prog golden adapter won <<<"$game"
    # The person's keys of the match: no header, no computer marks, no comment lines.
    sed '1d; /^#/d; s/~//g' "$here/tests/records/$golden.rec" >win-$prog.keys
    want=
    while IFS='|' read -r ending after keys; do
        name=win-$prog-$ending
        { cat win-$prog.keys; echo "$keys"; } >$name.keys
        run $name $prog --keys $name.keys --adapter $adapter --record $name.rec --trace $name.jsonl
        [ $status -eq 0 ] && [ ! -s $name.err ] || fail "$name: status $status: $(cat $name.err)"
        grep -q '"ev":"judged".*"win":1' $name.jsonl || fail "$name: the match was not won"
        [ "$(grep -c '"ev":"shot"' $name.jsonl)" -eq $((won + after)) ] ||
            fail "$name: $(grep -c '"ev":"shot"' $name.jsonl) shots"
        [ "$(grep -c "^#hash $won " $name.rec)" -eq 1 ] ||
            fail "$name: $(grep -c "^#hash $won " $name.rec) hash lines for the winning shot $won"
        got=$(sed -n "s/^#hash $won \([0-9a-f]*\)$/\1/p" $name.rec)
        if [ "$ending" != out ]; then
            "$py" "$here/tests/replay/hashes.py" $name.rec $name.jsonl || fail "$name: hash lines"
            want=${want:-$got}
        fi
        echo "$ending $got" >>win-$prog.got
        # Next comes the key that ends the win display, or the match's figures when none came.
        next=$(grep -A1 "^#hash $won " $name.rec | tail -1)
        case $ending in
            out) [[ $next == "#stats match=1 end=won "* ]] ;;
            *) [[ $next == "${keys%%@*}@"* ]] ;;
        esac || fail "$name: after the winning shot's hash line comes '$next'"
        run $name.again $prog --keys $name.rec --trace $name.again.jsonl
        [ $status -eq 0 ] && [ ! -s $name.again.err ] ||
            fail "$name: replayed, status $status: $(cat $name.again.err)"
        cmp -s $name.jsonl $name.again.jsonl || fail "$name: replayed, the trace differs"
        # The winning shot's hash wrong: the replay stops at it, before the win display.
        bad=$(printf '%016x' $((0x$got ^ 1)))
        sed "s/^#hash $won $got$/#hash $won $bad/" $name.rec >$name.bad
        run $name.bad $prog --keys $name.bad --trace $name.bad.jsonl
        [ $status -eq 1 ] || fail "$name.bad: status $status, not 1"
        [ "$(cat $name.bad.err)" = "$prog: shot $won differs from its record: state hash $got, recorded $bad" ] ||
            fail "$name.bad: $(cat $name.bad.err)"
        [ "$(grep -c '"ev":"panel"' $name.bad.jsonl)" -eq $((won - 1)) ] ||
            fail "$name.bad: $(grep -c '"ev":"panel"' $name.bad.jsonl) panels: the win display went on"
        tail -1 $name.bad.jsonl | grep -qx '{"ev":"end","status":1}' ||
            fail "$name.bad: $(tail -1 $name.bad.jsonl)"
        # The match it ends was won, its winning shot counted.
        grep '"ev":"match"' $name.bad.jsonl | grep -q "\"how\":\"won\".*\"shots\":$won," ||
            fail "$name.bad: $(grep '"ev":"match"' $name.bad.jsonl)"
        # Without the line, as an earlier build wrote it: the record plays, all of it.
        sed "/^#hash $won /d" $name.rec >$name.old
        run $name.old $prog --keys $name.old --trace $name.old.jsonl
        [ $status -eq 0 ] && [ ! -s $name.old.err ] || fail "$name.old: status $status: $(cat $name.old.err)"
        cmp -s $name.jsonl $name.old.jsonl || fail "$name.old: the trace differs"
    done <<<"$endings"
    [ -n "$want" ] && [ "$(cut -d' ' -f2 win-$prog.got | sort -u)" = "$want" ] ||
        fail "$prog: the winning shot's hashes differ: $(cat win-$prog.got)"
done
echo "ok: the winning shot's hash is written before the win display, however the run ends, and checked"

# --- a record that cannot be written ---
mkdir folder
for target in /dev/full missing/run.rec folder; do
    run rec-fail qorin3 --keys four.keys --record "$target" --trace rec-fail.jsonl
    reason="No space left on device"
    [ "$target" = missing/run.rec ] && reason="No such file or directory"
    [ "$target" = folder ] && reason="Is a directory"
    [ $status -eq 1 ] || fail "--record $target: status $status"
    [ "$(cat rec-fail.err)" = "qorin3: cannot write the record '$target': $reason" ] ||
        fail "--record $target: $(cat rec-fail.err)"
done
[ ! -e missing ] || fail "a folder was made for the record"
echo "ok: a record that cannot be written says why, with status 1"

# --- F4 takes shots back on the practice table ---
# Two shots, both taken back: the table, the aim, the force and the spin are those of
# before the first shot, and the shot after them is that first shot again.
before='Right*3 f Right*2 d'
shots='Right*3 f Right*2 Tab Up*2 s Right f Left*3 Tab F4 F4'
echo "$before" >f4-before.keys
echo "$shots" >f4.keys
echo "$shots Tab" >f4-again.keys
run f4-before vuzuvivi --keys f4-before.keys --screenshot f4-before.png
run f4 vuzuvivi --keys f4.keys --screenshot f4.png --trace f4.jsonl --trace-steps
[ $status -eq 0 ] || fail "f4: status $status"
cmp -s f4-before.png f4.png || fail "f4: the screen is not as it was before the shots"
"$py" "$here/tests/soak/check_trace.py" f4.jsonl --status 0 || fail "f4: the soak check"
run f4-again vuzuvivi --keys f4-again.keys --trace f4-again.jsonl
"$py" - f4-again.jsonl <<'PY' || fail "f4: the take-backs"
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1])]
shots = [e for e in ev if e["ev"] == "shot"]
back = [e for e in ev if e["ev"] == "takeback"]
assert [b["n"] for b in back] == [2, 1], back
assert back[0]["b"] == shots[1]["balls"] and back[1]["b"] == shots[0]["balls"], back
first, third = dict(shots[0]), dict(shots[2])
assert first.pop("n") == 1 and third.pop("n") == 3
assert first == third, (first, third)
assert shots[1]["sp"] != 0 and shots[1]["fx"] != first["fx"]  # the second shot differed
PY
# F4 with nothing to take back: nothing happens, and the run is the one without it.
printf 'F4 Right f Right Tab F4 Esc\n' >f4-none.keys
printf 'Right f Right Tab F4 Esc\n' >f4-first.keys
run f4-none vuzuvivi --keys f4-none.keys --trace f4-none.jsonl --screenshot f4-none.png
run f4-first vuzuvivi --keys f4-first.keys --trace f4-first.jsonl --screenshot f4-first.png
grep -q takeback f4-none.jsonl || fail "f4-none: the shot was not taken back"
same_run f4-first f4-none
# In the two-player games F4 is a key like any other.
for prog in qorin3 dorva; do
    printf '"300" Enter "300" Enter F4 Right f Right Tab F4 g F4 Tab F4 Esc\n' >f4-$prog.keys
    sed 's/F4 //g' f4-$prog.keys >f4-$prog-without.keys
    run f4-$prog $prog --keys f4-$prog.keys --trace f4-$prog.jsonl --screenshot f4-$prog.png
    run f4-$prog-without $prog --keys f4-$prog-without.keys --trace f4-$prog-without.jsonl \
        --screenshot f4-$prog-without.png
    same_run f4-$prog-without f4-$prog
done
# At most 100 shots back.
{
    for _ in $(seq 101); do echo "Tab"; done
    for _ in $(seq 101); do echo "F4"; done
} >f4-many.keys
run f4-many vuzuvivi --keys f4-many.keys --trace f4-many.jsonl
[ "$(grep -c '"ev":"takeback"' f4-many.jsonl)" -eq 100 ] ||
    fail "f4-many: $(grep -c '"ev":"takeback"' f4-many.jsonl) take-backs, not 100"
grep '"ev":"takeback"' f4-many.jsonl | tail -1 | grep -q '"n":2}' || fail "f4-many: the last one is not shot 2"
echo "ok: F4 takes back up to 100 shots on the practice table, and nothing elsewhere"

# --- F3 and Shift+F3: the last shot again, and everything as it was ---
# replay_case NAME PROG REPLAYS KEYS: KEYS with each % as F3 (then as Shift+F3) against
# KEYS without them (and without the key a %KEY marks as typed during the replay): the
# same final screen, the same trace but for REPLAYS "replay" events (each of the shot
# before it), and the same state after every shot.
replay_case() {
    local name=$1 prog=$2 want=$3 keys=$4 f
    sed 's/%[^ ]*//g' <<<"$keys" >"$name-without.keys"
    run "$name-without" "$prog" --keys "$name-without.keys" --trace "$name-without.jsonl" \
        --screenshot "$name-without.png" --record "$name-without.rec"
    for f in F3 S-F3; do
        sed "s/%/$f /g" <<<"$keys" >"$name-$f.keys"
        run "$name-$f" "$prog" --keys "$name-$f.keys" --trace "$name-$f.jsonl" \
            --screenshot "$name-$f.png" --record "$name-$f.rec"
        [ $status -eq 0 ] || fail "$name-$f: status $status: $(cat "$name-$f.err")"
        cmp -s "$name-without.png" "$name-$f.png" || fail "$name-$f: the screen is not as it was"
        grep -v '"ev":"replay"' "$name-$f.jsonl" | cmp -s - "$name-without.jsonl" ||
            fail "$name-$f: the trace has more than its replay events"
        diff <(grep '^#hash' "$name-without.rec") <(grep '^#hash' "$name-$f.rec") >/dev/null ||
            fail "$name-$f: the state after a shot is not as it was"
        "$py" - "$name-$f.jsonl" "$want" <<'PY' || fail "$name-$f: the replay events"
import json, sys
last, got = None, 0
for line in open(sys.argv[1]):
    ev = json.loads(line)
    if ev["ev"] == "shot":
        last = ev["n"]
    elif ev["ev"] == "replay":
        assert ev == {"ev": "replay", "n": last}, (ev, last)
        got += 1
assert got == int(sys.argv[2]), (got, sys.argv[2])
PY
    done
}
# In each of the four controls, before any shot (nothing), after a shot; a key while it
# plays ends it and goes no further.
replay_case f3-q qorin3 7 '"120" Enter "300" Enter % Right*3 f Right*4 Tab % Up*2 % s Right % f % Left Tab g % Right % Tab d % Esc'
replay_case f3-key qorin3 2 '"120" Enter "300" Enter f Right*9 Tab %!x@300 Left %!Esc@40 Tab Esc'
# Nothing after a new match, a ball setting or a take-back.
replay_case f3-d dorva 2 '"300" Enter "300" Enter Tab % r % Tab % Esc'
replay_case f3-v vuzuvivi 2 'Tab % r Space d % Tab % F4 % Esc'
echo "ok: F3 and Shift+F3 leave every pixel, the trace and the match as they were"

# The paths traced while the shot plays again: a screenshot (F12) 2000 ms into the
# replay at a quarter of the pace, four times the step's wait a step: taken at the step
# that reaches 2000 ms, before its balls move.
mkdir -p home/Pictures home/.config
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >home/.config/user-dirs.dirs
for case in qorin3:vga dorva:herc vuzuvivi:ega; do
    prog=${case%:*} adapter=${case#*:}
    rm -f home/Pictures/*
    [ $prog = vuzuvivi ] && hand="" || hand='"120" Enter "300" Enter'
    echo "$hand Right*3 f Right*12 Tab S-F3 !F12@2000 Left Esc" >paths-$prog.keys
    HOME=$work/home run paths-$prog $prog --keys paths-$prog.keys \
        --adapter $adapter --trace paths-$prog.jsonl --trace-steps
    [ $status -eq 0 ] || fail "paths-$prog: status $status: $(cat paths-$prog.err)"
    grep -q '"ev":"contact"' <(sed -n '/"n":1/,/"ev":"rest"/p' paths-$prog.jsonl | head -40) &&
        fail "paths-$prog: a contact in the first steps would move the clock on"
    wait=$(grep -m1 '"ev":"display"' paths-$prog.jsonl | sed 's/.*"dt":\([0-9]*\).*/\1/')
    [ $prog = dorva ] && wait=$((wait + 2))
    shown=$(((2000 + 4 * wait - 1) / (4 * wait) - 1))
    "$py" "$here/tests/replay/pictures.py" replay paths-$prog.jsonl home/Pictures/$prog-*.png 1 $shown ||
        fail "paths-$prog: the paths on the cloth"
done
echo "ok: the replay traces each ball's path on the cloth"

# --- diagrams ---
for case in qorin3:vga:1:3 dorva:herc:1:2 vuzuvivi:ega64:2:3; do
    IFS=: read -r prog adapter a b <<<"$case"
    "$py" "$here/tests/soak/gen_keys.py" "$prog" 11 --shots 4 --adapter "$adapter" -o dia-$prog.keys
    run dia-$prog $prog --keys dia-$prog.keys --adapter $adapter --trace dia-$prog.jsonl \
        --trace-steps --screenshot dia-$prog.png --diagram $a:dia-$prog-$a.png \
        --diagram $b:dia-$prog-$b.png
    [ $status -eq 0 ] || fail "dia-$prog: status $status: $(cat dia-$prog.err)"
    for n in $a $b; do
        "$py" "$here/tests/replay/pictures.py" diagram dia-$prog.jsonl dia-$prog-$n.png $n ||
            fail "dia-$prog: diagram $n"
    done
    run dia-$prog-none $prog --keys dia-$prog.keys --adapter $adapter --trace dia-$prog-none.jsonl \
        --trace-steps --screenshot dia-$prog-none.png
    same_run dia-$prog dia-$prog-none
done
# A shot that never comes, and diagrams that cannot be written.
run dia-late vuzuvivi --keys f4-first.keys --diagram 1:late-1.png --diagram 7:late-7.png
[ $status -eq 1 ] || fail "dia-late: status $status"
[ "$(cat dia-late.err)" = "vuzuvivi: no shot 7 in this run: the diagram 'late-7.png' was not drawn" ] ||
    fail "dia-late: $(cat dia-late.err)"
[ -f late-1.png ] && [ ! -e late-7.png ] || fail "dia-late: the files"
for target in missing/d.png folder /dev/full; do
    run dia-fail vuzuvivi --keys f4-first.keys --diagram 1:$target
    [ $status -eq 1 ] && [ "$(wc -l <dia-fail.err)" -eq 1 ] &&
        grep -q "^vuzuvivi: cannot write the diagram '$target': " dia-fail.err ||
        fail "--diagram 1:$target: status $status: $(cat dia-fail.err)"
done
echo "ok: diagrams: every ball's path through its steps; the run as without them"

# --- records cut short, run out, of another version, with a mark or comments before ---
printf '"100" Enter "100" Enter Left*3 Tab f Right*5 Tab S-Up*4 Tab d Down*2 Tab Tab Tab\n' >q6.keys
run q6 qorin3 --keys q6.keys --record q6.rec --seed 5
[ $status -eq 0 ] && [ "$(grep -c '^#hash ' q6.rec)" -eq 6 ] || fail "q6: status $status"
version=$("$build/bin/qorin3" --version | cut -d' ' -f2)
# NAME|STATUS|SHOTS|LINES: a record made from q6.rec (below), replayed: its status, the
# shots it plays and its lines (hashes written HASH, \n between lines).
while IFS='|' read -r name want shots lines; do
    case $name in
        # Cut in a key line, in a hash line, at a line's end.
        cut-keys) head -c "$(($(grep -b '^d Down' q6.rec | cut -d: -f1) + 5))" q6.rec ;;
        cut-hash) head -c "$(($(grep -b '^#hash 4' q6.rec | cut -d: -f1) + 9))" q6.rec ;;
        cut-whole) head -n 7 q6.rec ;;
        # The keys of shots 5 and 6 taken out; of shot 6; an Esc in place of shot 4's.
        run-out) sed '/^Tab$/d' q6.rec ;;
        run-out-one) awk '{l[NR] = $0} /^#hash 6 /{k = NR - 1} END {for (i = 1; i <= NR; i++) if (i != k) print l[i]}' q6.rec ;;
        esc) sed 's/^d Down\*2 Tab$/Esc/' q6.rec ;;
        version) sed '1s/version=[^ ]*/version=0.9.7/' q6.rec ;;
        version-differs) sed '1s/version=[^ ]*/version=0.9.7/; s/^S-Up\*4 Tab$/S-Up*5 Tab/' q6.rec ;;
        bom) printf '\357\273\277'; cat q6.rec ;;
        comments) sed '1a#record of the first six shots\n#hash of the break follows' q6.rec |
            sed 's/^\(#hash 3 .*\)$/\1\n#hash the third, kept/' ;;
    esac >"$name.rec"
    run "$name" qorin3 --keys "$name.rec" --trace "$name.jsonl"
    [ $status -eq "$want" ] || fail "$name: status $status, not $want: $(cat "$name.err")"
    said=$(sed -E 's/[0-9a-f]{16}/HASH/g' "$name.err")
    [ "$said" = "$(printf "${lines//VERSION/$version}")" ] || fail "$name: said '$said'"
    [ "$(grep -c '"ev":"shot"' "$name.jsonl")" -eq "$shots" ] ||
        fail "$name: $(grep -c '"ev":"shot"' "$name.jsonl") shots, not $shots"
    tail -1 "$name.jsonl" | grep -qx "{\"ev\":\"end\",\"status\":$want}" ||
        fail "$name: $(tail -1 "$name.jsonl")"
done <<'EOF2'
cut-keys|0|3|qorin3: cut-keys.rec: line 8 is cut short: the record plays up to line 7
cut-hash|0|4|qorin3: cut-hash.rec: line 9 is cut short: the record plays up to line 8
cut-whole|0|3|
run-out|1|4|qorin3: the record's keys run out before shot 5: shots 5 to 6 were not checked
run-out-one|1|5|qorin3: the record's keys run out before shot 6: shot 6 was not checked
esc|1|3|qorin3: the record's keys run out before shot 4: shots 4 to 6 were not checked
version|0|6|qorin3: version.rec was recorded by version 0.9.7, this is version VERSION: it plays on while its shots match their hashes
version-differs|1|3|qorin3: version-differs.rec was recorded by version 0.9.7, this is version VERSION: it plays on while its shots match their hashes\nqorin3: shot 3 differs from its record: state hash HASH, recorded HASH
bom|0|6|
comments|0|6|
EOF2
# With a mark before its header a record is still one of its program only.
run bom-dorva dorva --keys bom.rec
[ $status -eq 2 ] && [ "$(cat bom-dorva.err)" = "dorva: bom.rec is a record of qorin3, not of dorva" ] ||
    fail "bom-dorva: status $status: $(cat bom-dorva.err)"
echo "ok: records cut short play to their last whole line; keys that run out, another version, a mark and comments"

# --- a record on a full disk: whole lines only, and it plays to its last one ---
"$py" "$here/tests/soak/gen_keys.py" qorin3 4 --shots 40 -o full.keys
set +e
(ulimit -f 2 && exec "$build/bin/qorin3" --headless --keys full.keys --record full.rec 2>full-rec.err)
status=$?
set -e
[ $status -eq 1 ] && [ "$(cat full-rec.err)" = "qorin3: cannot write the record 'full.rec': File too large" ] ||
    fail "full-rec: status $status: $(cat full-rec.err)"
[ "$(tail -c 1 full.rec | od -An -c | tr -d ' ')" = '\n' ] || fail "full-rec: the record ends in a cut line"
[ "$(grep -c '^#hash ' full.rec)" -ge 3 ] || fail "full-rec: $(grep -c '^#hash ' full.rec) hash lines"
run full-again qorin3 --keys full.rec
[ $status -eq 0 ] && [ ! -s full-again.err ] || fail "full-again: status $status: $(cat full-again.err)"
echo "ok: a record that fills the disk holds whole lines and replays"

# --- a long turn recorded: memory as without the record ---
# 200,000 keys and no shot; peak memory with --record against the same run without.
"$py" -c 'print("Left Right\n" * 100000)' >turn.keys
peak() {
    "$py" - "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}
without=$(peak "$build/bin/vuzuvivi" --headless --keys turn.keys)
with=$(peak "$build/bin/vuzuvivi" --headless --keys turn.keys --record turn.rec)
[ $((with - without)) -lt 4096 ] || fail "turn: $with KiB with --record, $without KiB without"
[ "$(grep -c "^Left Right" turn.rec)" -gt 10000 ] || fail "turn: the record's keys"
echo "ok: a long turn's record takes $((with - without)) KiB more than the run without it"

# --- the computer's and the hint's keys in a record ---
# NAME|PROG|KEYS|ARGS|OTHER: a run against the computer or with hints recorded; OTHER is
# the sed of its header that makes the search play otherwise (another level or seed).
# The sanitizer build plays the shorter two: a whole match of the computer at level 6
# there is a minute of searching, which the release build runs.
sanitized=
grep -qs '^BILLIARD_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && sanitized=1
while IFS='|' read -r name prog keys args other; do
    [ -n "$sanitized" ] && [ "$name" = both ] && continue
    echo "$keys" >"$name.keys"
    read -r -a words <<<"$args"
    run "$name" "$prog" --keys "$name.keys" "${words[@]}" --record "$name.rec" --trace "$name.jsonl"
    [ $status -eq 0 ] || fail "$name: status $status: $(cat "$name.err")"
    head -1 "$name.rec" | grep -q "^#record v2 program=$prog " || fail "$name: $(head -1 "$name.rec")"
    grep -q '~Tab\|~f' "$name.rec" || fail "$name: no key of the computer's in the record"
    # Played, the record types the computer's keys again without searching: the same run
    # but for the computer events, which hold the keys typed; searching again, the same
    # trace.
    run "$name.again" "$prog" --keys "$name.rec" --trace "$name.again.jsonl"
    [ $status -eq 0 ] && [ ! -s "$name.again.err" ] || fail "$name.again: status $status: $(cat "$name.again.err")"
    "$py" - "$name.jsonl" "$name.again.jsonl" <<'PY' || fail "$name.again: the trace"
import json, sys
a, b = ([json.loads(l) for l in open(p)] for p in sys.argv[1:3])
assert [e for e in a if e["ev"] != "computer"] == [e for e in b if e["ev"] != "computer"]
ca, cb = [e for e in a if e["ev"] == "computer"], [e for e in b if e["ev"] == "computer"]
assert ca and len(ca) == len(cb), (len(ca), len(cb))
for x, y in zip(ca, cb):
    assert y == {"ev": "computer", "player": x["player"], "hint": x["hint"],
                 "level": x["level"], "keys": x["keys"], "recorded": True}, (x, y)
PY
    run "$name.search" "$prog" --keys "$name.rec" --trace "$name.search.jsonl" --search-again
    [ $status -eq 0 ] && cmp -s "$name.jsonl" "$name.search.jsonl" ||
        fail "$name.search: status $status: $(cat "$name.search.err")"
    # With the search playing otherwise the record still plays to its hashes; searching
    # again names the first shot whose keys differ.
    sed "1$other" "$name.rec" >"$name.other.rec"
    run "$name.other" "$prog" --keys "$name.other.rec"
    [ $status -eq 0 ] && [ ! -s "$name.other.err" ] || fail "$name.other: status $status: $(cat "$name.other.err")"
    run "$name.other-search" "$prog" --keys "$name.other.rec" --search-again
    [ $status -eq 1 ] && [ "$(wc -l <"$name.other-search.err")" -eq 1 ] &&
        grep -Eq "^$prog: shot [0-9]+: the (computer|hint) now types '[^']+' where the record has '[^']+'$" "$name.other-search.err" ||
        fail "$name.other-search: status $status: $(cat "$name.other-search.err")"
    # The record as the format before wrote it, without the computer's keys: it searches
    # again, the same run; with the search playing otherwise, the shot that differs is
    # named as one of an earlier computer player.
    sed -E '1s/^#record v2/#record v1/; s/(^| )~[^ ]*//g; /^ *$/d' "$name.rec" >"$name.v1.rec"
    run "$name.v1" "$prog" --keys "$name.v1.rec" --trace "$name.v1.jsonl"
    [ $status -eq 0 ] && cmp -s "$name.jsonl" "$name.v1.jsonl" || fail "$name.v1: status $status: $(cat "$name.v1.err")"
    sed "1$other" "$name.v1.rec" >"$name.v1-other.rec"
    run "$name.v1-other" "$prog" --keys "$name.v1-other.rec"
    [ $status -eq 1 ] && [ "$(wc -l <"$name.v1-other.err")" -eq 1 ] &&
        grep -Eq "^$prog: shot [0-9]+ differs from its record, which comes from an earlier computer player: state hash [0-9a-f]{16}, recorded [0-9a-f]{16}$" "$name.v1-other.err" ||
        fail "$name.v1-other: status $status: $(cat "$name.v1-other.err")"
done <<'EOF2'
both|dorva|"100" Enter "100" Enter|--computer both --level 6 --seed 6|s/level=6/level=8/
second|qorin3|"30" Enter "30" Enter Left Tab F2 Tab Left*2 Tab Esc|--computer 2 --level 2 --seed 9|s/level=2/level=4/
hints|vuzuvivi|F2 Tab S-F2 Left Tab F2 F2 Tab|--seed 3|s/seed=3/seed=4/
EOF2
echo "ok: the computer's and the hint's keys in a record: typed again whatever the search becomes; searched again, compared"
