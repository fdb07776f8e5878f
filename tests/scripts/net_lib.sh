# The set-up the network script tests share, sourced after headless_lib.sh:
#   source "$here/tests/scripts/net_lib.sh"
# writes, in the current folder, the keys of a whole dorva match (all.keys), each
# player's own (p1.keys, p2.keys), and the match one process plays from all of them
# (one.jsonl, one.rec), and turns.json (the first line's words, each shot's keys and who
# shoots it, for a test's own key files); gives `host` and `same_match`.
bin=$build/bin

# The keys of a whole match (player 2 wins at the 11th shot), from a golden record of the
# computer against itself, as a person's keys.
# A key pressed while the balls roll follows the 4th and the 8th shot (a different
# player's each), and one ends the winner's display.
sed 's/~//g' "$here/tests/records/dorva-level10.rec" | grep -v '^#' |
    sed -e '4s/$/ !x@300/' -e '8s/$/ !Space@1200/' -e '11s/$/ !Enter@3000/' > all.keys
# Who plays each shot: the turn stays with a player while he scores.
owners="1 1 2 2 2 2 2 1 2 1 2"
"$py" - "$owners" <<'PY'
import json, sys
owners = [int(o) for o in sys.argv[1].split()]
lines = open("all.keys").read().split("\n")
first = lines[0].split()
turns = [first[6:]] + [l.split() for l in lines[1:] if l.strip()]
assert len(turns) == len(owners), len(turns)
keys = {1: first[:3], 2: first[3:6]}  # each types his own handicap: 1 0*2 Enter
for who, turn in zip(owners, turns):
    keys[who] += turn
for who in (1, 2):
    open(f"p{who}.keys", "w").write(" ".join(keys[who]) + "\n")
# For the tests' own key files: the first line's words, each shot's keys, who shoots.
json.dump({"first": first, "turns": turns, "owners": owners}, open("turns.json", "w"))
PY

timeout 150 "$bin/dorva" --headless --keys all.keys --trace one.jsonl --record one.rec ||
    fail "the one-machine match"
cues=$("$py" -c 'import json,sys; print(" ".join(str(json.loads(l)["cue"]+1) for l in open("one.jsonl") if "\"ev\":\"shot\"" in l))')
[ "$cues" = "$owners" ] || fail "the one-machine match's shots were played by $cues"

# host NAME ARGS...: a table in the background, its number in $pid; its join address in
# $addr, and that address's port and code in $port and $code.
host() {
    local name=$1
    shift
    : >"$name.err"  # there before the loop below reads it
    timeout 150 "$bin/dorva" --headless --host 127.0.0.1:0 "$@" 2>"$name.err" &
    pid=$!
    for _ in $(seq 600); do
        addr=$(sed -n 's/^dorva: the table is open; join it with --join //p' "$name.err")
        if [ -n "$addr" ]; then
            port=${addr#*:}
            port=${port%%/*}
            code=${addr##*/}
            return 0
        fi
        sleep 0.05
    done
    fail "no join address: $(cat "$name.err")"
}

# same_match NAME...: each NAME.rec is the table's h.rec, and h.jsonl and each NAME.jsonl
# are the one-machine trace.
same_match() {
    for f in "$@"; do
        cmp -s h.rec "$f.rec" || fail "$f.rec is not the table's record: $(diff h.rec "$f.rec" | head -5)"
    done
    for f in h "$@"; do
        cmp -s one.jsonl "$f.jsonl" || fail "$f.jsonl is not the one-machine trace: $(diff one.jsonl "$f.jsonl" | head -5)"
    done
    # The record is the one-machine record but for the seed taken from the clock.
    diff <(tail -n +2 one.rec) <(tail -n +2 h.rec) >/dev/null || fail "the record's keys differ from one machine's"
}

# run_cases "CASES" FILE...: each case_NAME of CASES run at once, in a folder of its own
# that holds a copy of the FILEs; then their outputs in order, and a failure if any failed.
run_cases() {
    local cases=$1 c i failed=0
    shift
    local pids=()
    for c in $cases; do
        mkdir "$c"
        cp "$@" "$c/"
        (cd "$c" && "case_$c") >"$c.out" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || failed=1
    done
    for c in $cases; do cat "$c.out"; done
    [ "$failed" = 0 ] || exit 1
}
