#!/usr/bin/env bash
# Network play on loopback: a dorva match of two headless processes, each typing only
# its player's keys, is the match one process plays from all of them (the same trace),
# and both keep the same record; a watcher that joins mid-match, while the joiner's link
# is held back by a proxy, ends with that record and trace too; a wrong code, another
# program and a third player are each refused with their line while the table plays on;
# a key altered on its way to the joiner stops both at the shot whose hashes differ; the
# joiner's Esc (at a shot control, the handicap entry, his win's display) leaves the match,
# in no record, and the table goes on to its drop rule.
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "$1" net_match_test.sh

source "$here/tests/scripts/net_lib.sh"

"$py" - <<'PY'
import json
t = json.load(open("turns.json"))
first, turns, owners = t["first"], t["turns"], t["owners"]
lines = open("all.keys").read().split("\n")
keys = {w: open(f"p{w}.keys").read().split() for w in (1, 2)}
# Player 2 looks at the last shot again (F3, then Shift+F3) and at the figures (F5, ended
# by Space) before his first shot: keys of his own screen.
mine = "F3 S-F3 F5 Space"
at = len(keys[2]) - sum(len(t) for w, t in zip(owners, turns) if w == 2)
open("p2local.keys", "w").write(" ".join(keys[2][:at] + mine.split() + keys[2][at:]) + "\n")
lines[2] = mine + " " + lines[2]  # the third shot, his first
open("all_local.keys", "w").write("\n".join(lines))


def with_r(who, shot):
    """Player `who`'s keys with R before those of shot `shot` (from 1), one of his."""
    out = list(first[3 * (who - 1):3 * who])
    for n, (w, turn) in enumerate(zip(owners, turns), 1):
        if w == who:
            out += (["R"] if n == shot else []) + turn
    return " ".join(out) + "\n"


# R from player 2 alone at his first shot (the third); R from player 1 at the second
# shot and from player 2 at the third.
open("p2alone.keys", "w").write(with_r(2, 3))
open("p1both.keys", "w").write(with_r(1, 2))
open("p2both.keys", "w").write(with_r(2, 3))
PY

refused() {  # refused NAME PROGRAM ADDRESS WHY
    set +e
    timeout 20 "$bin/$2" --headless --keys p2.keys --join "$3" 2>"$1.err"
    local status=$?
    set -e
    [ "$status" = 1 ] || fail "$1: status $status: $(cat "$1.err")"
    grep -q "^$2: refused by the table: $4; it runs dorva " "$1.err" || fail "$1: $(cat "$1.err")"
}

# Each case runs in a folder of its own, all at once: most of a case's time is the
# table's rate limit on a key script's fast keys.
case_direct() {
    # 1. Host and joiner.
    host h --keys p1.keys --trace h.jsonl --record h.rec
    timeout 150 "$bin/dorva" --headless --keys p2.keys --join "$addr" --trace j.jsonl --record j.rec \
        2>j.err || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    same_match j
    grep -q '^dorva: player 2 has joined$' h.err || fail "the table does not say who joined: $(cat h.err)"
}

case_held() {
    # 2. The joiner's link held back mid-match: a wrong code, another program and a third
    # player are refused; a watcher comes and goes on with the match.
    host h --keys p1.keys --trace h.jsonl --record h.rec
    port=${addr#*:}
    port=${port%%/*}
    code=${addr##*/}
    coproc PROXY { exec timeout 150 "$py" "$here/tests/scripts/net_proxy.py" "$port" 1500 hold held release; }
    proxy_pid=$PROXY_PID  # bash unsets PROXY_PID once the proxy has ended
    read -r proxy_port <&"${PROXY[0]}"
    timeout 150 "$bin/dorva" --headless --keys p2.keys --join "127.0.0.1:$proxy_port/$code" \
        --trace j.jsonl --record j.rec 2>j.err &
    joiner=$!
    for _ in $(seq 600); do [ -e held ] && break; sleep 0.05; done
    [ -e held ] || fail "the joiner's link was never held"

    wrong=abcdef
    [ "$code" = "$wrong" ] && wrong=fedcba
    refused wrong_code dorva "127.0.0.1:$port/$wrong" "the join code is not the table's"
    refused other_program qorin3 "$addr" "another program"
    refused third dorva "$addr" "both seats are taken"

    timeout 150 "$bin/dorva" --headless --watch "$addr" --trace w.jsonl --record w.rec 2>w.err &
    watcher=$!
    for _ in $(seq 600); do grep -q 'a watcher has joined' h.err && break; sleep 0.05; done
    grep -q 'a watcher has joined' h.err || fail "the watcher was not let in: $(cat h.err w.err)"
    touch release
    wait "$joiner" || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    wait "$watcher" || fail "the watcher: $(cat w.err)"
    same_match j w
    kill "$proxy_pid" 2>/dev/null || true
}

case_cut() {
    # 4. The joiner's link cut mid-match by a proxy: he joins again with the seat's token
    # and the match ends as the one never cut.
    host h --keys p1.keys --trace h.jsonl --record h.rec
    port=${addr#*:}
    port=${port%%/*}
    code=${addr##*/}
    coproc PROXY { exec timeout 150 "$py" "$here/tests/scripts/net_proxy.py" "$port" 1500 cut cut; }
    proxy_pid=$PROXY_PID  # bash unsets PROXY_PID once the proxy has ended
    read -r proxy_port <&"${PROXY[0]}"
    timeout 150 "$bin/dorva" --headless --keys p2.keys --join "127.0.0.1:$proxy_port/$code" \
        --token-file seat.token --trace j.jsonl --record j.rec 2>j.err || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    kill "$proxy_pid" 2>/dev/null || true
    [ -e cut ] || fail "the link was never cut"
    same_match j
    grep -q "^dorva: player 2's link broke: the match waits up to 60 s for them$" h.err &&
        grep -q '^dorva: player 2 is back$' h.err || fail "the table: $(cat h.err)"
    grep -q '^dorva: back at the table$' j.err || fail "the joiner: $(cat j.err)"
    token=$(cat seat.token)
    [ ${#token} = 26 ] && [ "$(stat -c %a seat.token)" = 600 ] || fail "the token file: '$token'"
}

case_served() {
    # 3. A served table: both players join it, and the one who stays is told the other left.
    : >"h.err"  # there before the loop below reads it
    timeout 150 "$bin/dorva" --headless --serve 127.0.0.1:0 --drop-wait 1 --trace h.jsonl \
        --record h.rec 2>h.err &
    pid=$!
    for _ in $(seq 600); do
        addr=$(sed -n 's/^dorva: the table is open; join it with --join //p' h.err)
        [ -n "$addr" ] && break
        sleep 0.05
    done
    [ -n "$addr" ] || fail "no join address for the served table: $(cat h.err)"
    timeout 150 "$bin/dorva" --headless --keys p1.keys --join "$addr" --trace j.jsonl --record j.rec \
        2>j.err &
    first=$!
    for _ in $(seq 600); do grep -q 'player 1 has joined' h.err && break; sleep 0.05; done
    timeout 150 "$bin/dorva" --headless --keys p2.keys --join "$addr" --trace w.jsonl --record w.rec \
        2>w.err || fail "player 2: $(cat w.err)"
    wait "$first" || fail "player 1: $(cat j.err)"
    wait "$pid" || fail "the served table: $(cat h.err)"
    same_match j w
    grep -q '^dorva: player 2 left the match$' j.err || fail "player 1 was not told: $(cat j.err)"
    # Player 2 left at the display of his win: the match stays his.
    grep -q '^dorva: player 2 has gone; the match was over: the run ends here$' h.err ||
        fail "the table: $(cat h.err)"
    ! grep -q '^#forfeit' h.rec || fail "a match already won was forfeited"
}

case_dropped() {
    # 5. Player 2 leaves at his first turn (his script holds his handicap only): after the
    # wait the table's drop rule hands his seat to the computer, which plays on; a watcher
    # keeps the same record, and the record plays headless to its hashes.
    host h --keys p1.keys --drop computer --level 1 --drop-wait 1 --trace h.jsonl --record h.rec
    timeout 150 "$bin/dorva" --headless --watch "$addr" --trace w.jsonl --record w.rec 2>w.err &
    watcher=$!
    for _ in $(seq 600); do grep -q 'a watcher has joined' h.err && break; sleep 0.05; done
    echo '1 0*2 Enter' >handicap.keys
    timeout 150 "$bin/dorva" --headless --keys handicap.keys --join "$addr" 2>j.err ||
        fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    wait "$watcher" || fail "the watcher: $(cat w.err)"
    grep -q "^dorva: player 2's seat goes to the computer, at level 1$" h.err || fail "the table: $(cat h.err)"
    grep -qx '#takeover seat=2 level=1' h.rec || fail "no takeover line: $(cat h.rec)"
    # After the line, the computer's keys for player 2: a whole turn up to its shot.
    sed -n '/^#takeover/,$p' h.rec | grep -q '~Tab' || fail "the computer typed no shot: $(cat h.rec)"
    grep -q '"ev":"computer".*"player":1' h.jsonl || fail "no computer turn for player 2 in the trace"
    cmp -s h.rec w.rec || fail "the watcher's record: $(diff h.rec w.rec | head -5)"
    timeout 150 "$bin/dorva" --headless --keys h.rec 2>replay.err || fail "the record does not play to its hashes: $(cat replay.err)"
}

case_esc() {
    # 8. Player 2 plays his first shot and presses Esc at his next: he leaves the match,
    # the Esc goes nowhere, and the table, after its wait, ends the match as won by
    # player 1 instead of ending its run at the Esc. Up to the leave both traces are the
    # one-machine run's of the keys before Esc, and both records its keys.
    sed -n 1,3p ../all.keys >before.keys
    echo "1 0*2 Enter $(sed -n 3p ../all.keys) Esc" >esc.keys
    timeout 60 "$bin/dorva" --headless --keys before.keys --trace before.jsonl \
        --record before.rec || fail "the one-machine run up to the Esc"
    host h --keys p1.keys --drop-wait 1 --trace h.jsonl --record h.rec
    timeout 60 "$bin/dorva" --headless --keys esc.keys --join "$addr" --trace j.jsonl \
        --record j.rec 2>j.err || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    grep -qx 'dorva: player 2 has left: the match waits up to 1 s for them' h.err &&
        grep -qx 'dorva: player 1 wins the match: player 2 has gone' h.err ||
        fail "the table did not go on to its drop rule: $(cat h.err)"
    ! grep -qw Esc h.rec j.rec || fail "the Esc is in a record: $(cat h.rec j.rec)"
    diff <(tail -n +2 before.rec | grep -v '^#stats') <(tail -n +2 h.rec | sed '/^#forfeit/,$d') \
        >/dev/null || fail "the table's record is not the keys before the Esc: $(cat h.rec)"
    [ "$(sed -n '/^#forfeit/,$p' h.rec | cut -d' ' -f1-4)" = "$(printf '%s\n' '#forfeit seat=2' \
        '#stats match=1 end=won winner=1')" ] || fail "the table's record does not end won: $(cat h.rec)"
    [ "$(head -n -1 j.rec)" = "$(sed '/^#forfeit/,$d' h.rec)" ] ||
        fail "the joiner's record is not the table's up to his leave: $(diff h.rec j.rec)"
    cmp -s before.jsonl j.jsonl || fail "the joiner's trace: $(diff before.jsonl j.jsonl | head -5)"
    cmp -s <(head -n -2 before.jsonl) <(head -n -2 h.jsonl) ||
        fail "the table's trace up to the leave: $(diff before.jsonl h.jsonl | head -5)"
    tail -2 h.jsonl | head -1 | grep -q '"how":"won".*"winner":0' ||
        fail "the table's match does not end won by player 1: $(tail -2 h.jsonl)"
}

case_esc_places() {
    # 9. Esc leaves at the handicap entry (where the game passes over it) and at the
    # display of player 2's win (where any other key would end it for both and begin a
    # new match): it is in no record, and the table ends by its drop rule, or as the
    # match was won.
    local place keys line
    while IFS='|' read -r place keys line; do
        echo "$keys" >"$place.keys"
        host "h_$place" --keys p1.keys --drop-wait 1 --record "h_$place.rec"
        timeout 150 "$bin/dorva" --headless --keys "$place.keys" --join "$addr" \
            --trace "j_$place.jsonl" --record "j_$place.rec" 2>"j_$place.err" ||
            fail "$place: the joiner: $(cat "j_$place.err")"
        wait "$pid" || fail "$place: the table: $(cat "h_$place.err")"
        grep -qxF "dorva: $line" "h_$place.err" || fail "$place: the table: $(cat "h_$place.err")"
        ! grep -qw Esc "h_$place.rec" "j_$place.rec" || fail "$place: the Esc is in a record"
        # The joiner's run ends in the first match (the figures of none, or of that one).
        [ "$(grep -c '"ev":"match"' "j_$place.jsonl")" -le 1 ] ||
            fail "$place: the joiner played on: $(tail -3 "j_$place.jsonl")"
    done <<CASES
handicap|1 0 Esc|player 1 wins the match: player 2 has gone
win|$(sed 's/!Enter@3000$/!Esc@20000/' p2.keys)|player 2 has gone; the match was over: the run ends here
CASES
    grep -qx '#forfeit seat=2' h_handicap.rec || fail "no forfeit at the handicap entry: $(cat h_handicap.rec)"
    grep -q '"ev":"judged".*"win":1' j_win.jsonl || fail "the joiner did not win: $(cat j_win.err)"
}

case_local() {
    # 7. The joiner's instant replays and figures at his turn are his screen's alone: the
    # table's trace is the match's without them, his that of one machine given his keys
    # too, and neither record holds them.
    timeout 150 "$bin/dorva" --headless --keys all_local.keys --trace one_local.jsonl ||
        fail "the one-machine match with the replays"
    [ "$(grep -c '"ev":"replay"' one_local.jsonl)" = 2 ] || fail "the one-machine match has no replays"
    host h --keys p1.keys --trace h.jsonl --record h.rec
    timeout 150 "$bin/dorva" --headless --keys p2local.keys --join "$addr" --trace j.jsonl \
        --record j.rec 2>j.err || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    cmp -s h.rec j.rec || fail "j.rec is not the table's record: $(diff h.rec j.rec | head -5)"
    diff <(tail -n +2 one.rec) <(tail -n +2 h.rec) >/dev/null || fail "the record holds more than the match's keys: $(cat h.rec)"
    cmp -s one.jsonl h.jsonl || fail "the table's trace: $(diff one.jsonl h.jsonl | head -5)"
    cmp -s one_local.jsonl j.jsonl || fail "the joiner's trace: $(diff one_local.jsonl j.jsonl | head -5)"
}

case_either() {
    # 8. The win display ends by either seat's key, the first the table reads: player 2
    # wins and presses his key 500 s into the display; player 1, the table, presses his
    # 20 s after his last shot. Only the table's counts, in both records, and the match
    # goes on as one machine plays those keys.
    echo "$(cat p1.keys) !Space@20000" >p1either.keys
    echo "$(cat p2.keys) !Enter@500000" >p2either.keys
    host h --keys p1either.keys --trace h.jsonl --record h.rec
    timeout 150 "$bin/dorva" --headless --keys p2either.keys --join "$addr" --trace j.jsonl \
        --record j.rec 2>j.err || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    cmp -s h.rec j.rec || fail "j.rec is not the table's record: $(diff h.rec j.rec | head -5)"
    [ "$(sed -n '/^#hash 11 /,$p' h.rec | grep -v '^#')" = "$(sed -n '/^#hash 11 /,$p' h.rec | grep -o '^!Space@[0-9]*$')" ] &&
        sed -n '/^#hash 11 /,$p' h.rec | grep -q '^!Space@' || fail "not the table's key ends the display: $(cat h.rec)"
    timeout 150 "$bin/dorva" --headless --keys h.rec --trace one_either.jsonl 2>replay.err ||
        fail "the record does not play to its hashes: $(cat replay.err)"
    cmp -s one_either.jsonl h.jsonl || fail "the table's trace: $(diff one_either.jsonl h.jsonl | head -5)"
    cmp -s one_either.jsonl j.jsonl || fail "the joiner's trace: $(diff one_either.jsonl j.jsonl | head -5)"
}

case_reset() {
    # 9. R (new match) needs both seats. Player 2's R alone at his turn is a request the
    # table is told of: nothing more, the match and its record as without it. Player 1's
    # R at the second shot and player 2's at the third, within 10 s: the second is one R
    # key of the seat at turn in both records, and a new match starts there.
    host h --keys p1.keys --trace h.jsonl --record h.rec
    timeout 150 "$bin/dorva" --headless --keys p2alone.keys --join "$addr" --trace j.jsonl \
        --record j.rec 2>j.err || fail "the joiner alone: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    same_match j
    grep -qx 'dorva: player 2 asks for a new match: R within 10 s agrees' h.err ||
        fail "the table was not told: $(cat h.err)"
    grep -qx 'dorva: a new match once player 1 also presses R within 10 s' j.err ||
        fail "the joiner was not told: $(cat j.err)"

    mkdir both && cd both
    host h --keys ../p1both.keys --trace h.jsonl --record h.rec
    timeout 150 "$bin/dorva" --headless --keys ../p2both.keys --join "$addr" --trace j.jsonl \
        --record j.rec 2>j.err || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    cmp -s h.rec j.rec || fail "j.rec is not the table's record: $(diff h.rec j.rec | head -5)"
    [ "$(sed -n 4p h.rec)" = "$(sed -n 4p ../one.rec)" ] || fail "player 1's R was taken: $(cat h.rec)"
    # After the second shot's hash: the R, and the first match's end by it.
    [ "$(sed -n 6p h.rec)" = R ] && sed -n 7p h.rec | grep -q '^#stats match=1 end=reset winner=none shots=2 ' ||
        fail "no new match at the R before the third shot: $(cat h.rec)"
    [ "$(grep -v '^#' h.rec | grep -ow R | wc -l)" = 1 ] || fail "more than one R: $(cat h.rec)"
    timeout 150 "$bin/dorva" --headless --keys h.rec --trace one_reset.jsonl 2>replay.err ||
        fail "the record does not play to its hashes: $(cat replay.err)"
    cmp -s one_reset.jsonl h.jsonl || fail "the table's trace: $(diff one_reset.jsonl h.jsonl | head -5)"
    cmp -s one_reset.jsonl j.jsonl || fail "the joiner's trace: $(diff one_reset.jsonl j.jsonl | head -5)"
}

case_mismatch() {
    # 6. A proxy turns the table's first Left key on its way to the joiner into a Right:
    # the joiner's first shot is another one, and every side stops at its hash with the
    # line naming that shot, each keeping its record up to there and none playing on.
    host h --keys p1.keys --trace h.jsonl --record h.rec
    port=${addr#*:}
    port=${port%%/*}
    code=${addr##*/}
    coproc PROXY { exec timeout 150 "$py" "$here/tests/scripts/net_proxy.py" "$port" 0 alter \
        '"code":19200' '"code":19712' altered; }
    proxy_pid=$PROXY_PID  # bash unsets PROXY_PID once the proxy has ended
    read -r proxy_port <&"${PROXY[0]}"
    set +e
    timeout 150 "$bin/dorva" --headless --keys p2.keys --join "127.0.0.1:$proxy_port/$code" \
        --trace j.jsonl --record j.rec 2>j.err
    local joiner_status=$?
    wait "$pid"
    local table_status=$?
    set -e
    kill "$proxy_pid" 2>/dev/null || true
    [ -e altered ] || fail "the proxy never altered a key"
    [ "$table_status" = 1 ] && [ "$joiner_status" = 1 ] ||
        fail "status $table_status at the table, $joiner_status at the joiner: $(cat h.err j.err)"
    # The table's first shot is the golden record's; the joiner's, aimed two steps apart,
    # is not.
    golden=$(sed -n 's/^#hash 1 //p' "$here/tests/records/dorva-level10.rec")
    line=$(grep '^dorva: shot' j.err) || fail "the joiner: $(cat j.err)"
    other=$(sed -n 's/^dorva: shot 1 differs between the machines: state hash \([0-9a-f]\{16\}\) here, '"$golden"' at the table$/\1/p' <<<"$line")
    [ -n "$other" ] && [ "$other" != "$golden" ] || fail "the joiner: $(cat j.err)"
    [ "$(grep -c . j.err)" = 1 ] || fail "the joiner says more than its line: $(cat j.err)"
    grep -qx "dorva: shot 1 differs between the machines: state hash $golden here, $other at player 2's machine" h.err ||
        fail "the table: $(cat h.err)"
    # Each keeps its record: the same header, and the keys each read.
    [ "$(head -1 h.rec)" = "$(head -1 j.rec)" ] || fail "the records' headers differ"
    # Each stops at that shot: its own hash of it is the record's last shot line, and no
    # key of the next shot was read.
    [ "$(sed -n '3,$p' h.rec | grep -v '^#stats')" = "#hash 1 $golden" ] ||
        fail "the table's record goes on past shot 1: $(cat h.rec)"
    [ "$(sed -n 2p j.rec)" = "$(sed -n 2p h.rec | sed 's/ Left\*23 / Right Left*22 /')" ] &&
        [ "$(sed -n '3,$p' j.rec | grep -v '^#stats')" = "#hash 1 $other" ] ||
        fail "the joiner's record: $(cat j.rec)"
}

# NET_CASES may name some of the cases, to run them alone.
cases=${NET_CASES:-direct held cut served dropped mismatch local either reset esc esc_places}
run_cases "$cases" p1.keys p2.keys p2local.keys all_local.keys p2alone.keys p1both.keys p2both.keys \
    one.jsonl one.rec
echo "net_match_test: ok"
