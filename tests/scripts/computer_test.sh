#!/usr/bin/env bash
# The computer player, headless: with --computer both it plays whole matches to the
# first win display, which ends the run when the key script is over; its shots are
# ordinary shots (the keys it typed, typed again without it, give the same trace); the
# same seed gives the same run; with --computer 2 the script plays player 1 and is not
# read in the computer's turns; F2 and Shift+F2 hint a shot that scores; a record of
# a run against the computer replays event for event.
#   tests/scripts/computer_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "${1:-}" computer_test.sh

# traced NAME PROG ARGS...: a headless run with a trace NAME.jsonl, which must end with
# status 0.
traced() {
    local name=$1 prog=$2
    shift 2
    run "$name" "$prog" --trace "$name.jsonl" "$@"
    [ $status -eq 0 ] || fail "$name: status $status: $(cat "$name.err")"
}

# --- whole matches, computer against computer ---
# Levels 2 and 4 play about as well as the two lowest of five did (0.35 and 0.7 points
# per inning in dorva), so that the matches stay as short.
for case in qorin3:30:2:5 dorva:100:2:6 dorva:100:4:7; do
    IFS=: read -r prog num level seed <<<"$case"
    name=$prog-$level
    printf '"%s" Enter "%s" Enter\n' "$num" "$num" >"$name.keys"
    # dorva at level 2 is recorded as it plays: its record searched again (below) is the
    # same seed's second run.
    extra=()
    [ "$name" = dorva-2 ] && extra=(--record rec.keys)
    traced "$name" "$prog" --keys "$name.keys" --computer both --level "$level" --seed "$seed" "${extra[@]}"
    if [ "$name" != dorva-2 ]; then
        traced "$name.again" "$prog" --keys "$name.keys" --computer both --level "$level" --seed "$seed"
        cmp -s "$name.jsonl" "$name.again.jsonl" || fail "$name: the same seed gave another run"
    fi
    # The keys the computer typed, typed by a script.
    "$py" - "$name.jsonl" "$name.keys" "$name.typed.keys" "$level" <<'PY' || fail "$name: the trace"
import json, sys
evs = [json.loads(l) for l in open(sys.argv[1])]
kinds = [e["ev"] for e in evs]
assert kinds[kinds.index("display") + 1] == "seed", "the seed event follows the display"
assert evs[kinds.index("seed")]["seed"] >= 0
keys = [open(sys.argv[2]).read().strip()]
order = None
for i, e in enumerate(evs):
    if e["ev"] == "computer":
        assert e["level"] == int(sys.argv[4]) and not e["hint"], e
        assert 0 <= e["k"] <= e["n"], e
        nxt = next(x for x in evs[i + 1:] if x["ev"] in ("shot", "computer"))
        assert nxt["ev"] == "shot" and nxt["order"] == e["player"], (e, nxt)
        t = e["typed"]
        assert nxt["macci"] == t["macci"] and nxt["fx"] == (t["px"] + 10) * 80, (t, nxt)
        if not t["macci"]:
            assert (nxt["cx"], nxt["cy"], nxt["sp"], nxt["ro"]) == (t["cx"], t["cy"], t["sp"], t["ro"])
        else:
            assert (nxt["scx"], nxt["scy"], nxt["lcx"], nxt["lcy"]) == (t["scx"], t["scy"], t["lcx"], t["lcy"])
        keys.append(e["keys"])
shots = [e for e in evs if e["ev"] == "shot"]
assert len(shots) == len(keys) - 1 and shots, "a computer event before every shot"
# The last shot won: its rising tones, its verdict, then the win display waits for a key,
# and the script is over.
last_rest = len(kinds) - 1 - kinds[::-1].index("rest")
tones = [e["hz"] for e in evs[last_rest:] if e["ev"] == "tone"]
assert tones == [100 * k + 50 for k in range(26 if len(shots[0]["balls"]) == 4 else 21)], tones
# Every shot judged, the winning one too (its verdict before the win display waits), and
# no win before the last shot.
judged = [e for e in evs if e["ev"] == "judged"]
assert [e["win"] for e in judged] == [0] * (len(shots) - 1) + [1], (len(shots), judged[-2:])
assert kinds[-3:] == ["judged", "match", "end"] and evs[-1]["status"] == 0, kinds[-3:]
assert evs[-2]["how"] == "won" and evs[-2]["winner"] == judged[-1]["order"], evs[-2]
open(sys.argv[3], "w").write("\n".join(keys) + "\n")
PY
    traced "$name.typed" "$prog" --keys "$name.typed.keys"
    grep -v '"ev":"computer"\|"ev":"seed"' "$name.jsonl" >"$name.plain.jsonl"
    cmp -s "$name.plain.jsonl" "$name.typed.jsonl" || fail "$name: its keys typed give another trace"
done
echo "ok: computer against computer to the win display; its keys typed again give the same trace"

# --- a person against the computer: the script is read in player 1's turns only ---
# Player 1 moves the cursor a step and shoots, every turn (a win display takes a key);
# Esc ends the run in his ninth turn: none of his keys went to the computer's turns.
printf '"30" Enter "30" Enter %s Esc\n' "$(printf 'Left Tab %.0s' 1 2 3 4 5 6 7 8)" >person.keys
traced person qorin3 --keys person.keys --computer 2 --level 2 --seed 9
"$py" - person.jsonl <<'PY' || fail "person: the trace"
import json, sys
evs = [json.loads(l) for l in open(sys.argv[1])]
comp = [e for e in evs if e["ev"] == "computer"]
assert comp and all(e["player"] == 1 and e["level"] == 2 for e in comp), comp
i = 0
for k, e in enumerate(evs):
    if e["ev"] == "shot":
        before = evs[k - 1]
        assert (before["ev"] == "computer") == (e["order"] == 1), (before, e)
assert any(e["ev"] == "shot" and e["order"] == 1 for e in evs), "the computer shot"
# The cursor is shared: each of his shots is aimed a step left of the shot before it,
# wherever the computer left the cursor (a step off the cloth is undone).
shots = [e for e in evs if e["ev"] == "shot"]
mine = [e for e in shots if e["order"] == 0]
# After a win his next key is the one that ends the win display.
prev, won = 340, False
for e in evs:
    if e["ev"] == "judged" and e["win"]:
        won = True
    if e["ev"] != "shot":
        continue
    if e["order"] == 0:
        step = 0 if won else 12
        assert e["cx"] == (prev - step if prev - step >= 24 else prev), (prev, e)
    prev, won = e["cx"], False
assert 7 <= len(mine) <= 8, len(mine)
assert evs[-1] == {"ev": "end", "status": 0}
PY
echo "ok: against a person, the computer plays its player's turns and the script waits"

# --- an average asks for the level nearest it: in qorin3, level 2's ---
traced avg qorin3 --keys person.keys --computer 2 --average 1.2 --seed 9 --record avg.keys
cmp -s person.jsonl avg.jsonl || fail "avg: --average 1.2 played otherwise than --level 2"
head -1 avg.keys | grep -Eq '^#record v2 program=qorin3 adapter=vga computer=2 level=2 seed=9 ' ||
    fail "avg: header $(head -1 avg.keys)"
echo "ok: --average plays the level nearest it, and the record says which"

# --- the hint ---
for case in "vuzuvivi:F2:0" "vuzuvivi:S-F2:3" "qorin3:F2:0"; do
    IFS=: read -r prog key cushions <<<"$case"
    name=hint-$prog-$key
    if [ "$prog" = vuzuvivi ]; then lead=""; else lead='"500" Enter "500" Enter'; fi
    echo "$lead Left*3 f Left*2 $key Tab Esc" >"$name.keys"
    traced "$name" "$prog" --keys "$name.keys" --seed 21
    "$py" - "$name.jsonl" "$cushions" "$prog" <<'PY' || fail "$name: the trace"
import json, sys
evs = [json.loads(l) for l in open(sys.argv[1])]
comp = [e for e in evs if e["ev"] == "computer"]
assert len(comp) == 1 and comp[0]["hint"] and comp[0]["level"] == 11, comp
c = comp[0]["chosen"]
assert comp[0]["typed"] == c, "the hint's hand does not slip"
shot = next(e for e in evs if e["ev"] == "shot")
assert shot["macci"] == c["macci"] and shot["fx"] == (c["px"] + 10) * 80
if not c["macci"]:
    assert (shot["cx"], shot["cy"], shot["sp"], shot["ro"]) == (c["cx"], c["cy"], c["sp"], c["ro"])
if sys.argv[3] == "vuzuvivi":
    # The white ball touches both reds and never the yellow; with Shift, three cushions
    # (a corner counting two) before the second red.
    touched, cush, at_second = set(), 0, None
    for e in evs[evs.index(shot):]:
        if e["ev"] == "rest":
            break
        if e["ev"] == "cushion" and e["ball"] == 0:
            cush += 2 if e["corner"] else 1
        if e["ev"] == "contact" and 0 in (e["i"], e["j"]):
            o = e["j"] if e["i"] == 0 else e["i"]
            assert o != 1, "the yellow was touched"
            if o not in touched and len(touched) == 1:
                at_second = cush
            touched.add(o)
    assert touched == {2, 3}, touched
    assert at_second >= int(sys.argv[2]), at_second
else:
    judged = next(e for e in evs if e["ev"] == "judged")
    assert judged["score"][0] == 490 and judged["order"] == 0, judged
PY
done
echo "ok: F2 and Shift+F2 set up a shot that scores, typed through the controls"

# --- a record of a run against the computer replays ---
head -1 rec.keys | grep -Eq '^#record v2 program=dorva adapter=vga computer=both level=2 seed=6 ' ||
    fail "rec: header $(head -1 rec.keys)"
traced rec.again dorva --keys rec.keys --search-again
cmp -s dorva-2.jsonl rec.again.jsonl || fail "rec: the replayed record gives another trace"
echo "ok: a record of a run against the computer replays event for event"
