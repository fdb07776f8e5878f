#!/usr/bin/env bash
# A table on loopback against peers that do not play by the protocol, each a small
# python client of net_proxy.py's WebSocket code: a hello of another protocol version and
# one of another program version are refused with both versions; a watcher who sends, and
# a player's key for the other seat, are closed with their reasons; a player who floods
# the table is read at the stated rate, nothing lost; a message at the size bound is read,
# one past it and a binary one drop their connections unread; a connection that never sends its request,
# a WebSocket peer that says nothing and answers no ping, and one that answers its pings
# and says no hello, are dropped at their stated times; a player's Esc is passed over,
# never ending the table's run. After each, a real joiner plays the match to its end: both
# records are one, and
# both traces the one-machine match's.
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "$1" net_guard_test.sh
bin=$build/bin
export PYTHONPATH="$here/tests/scripts"
version=$("$bin/dorva" --version | sed -n 's/^dorva //p')
[ -n "$version" ] || fail "dorva --version: $("$bin/dorva" --version)"

# The match's keys, each player's own, and the one-machine run (see net_lib.sh).
source "$here/tests/scripts/net_lib.sh"

# host NAME ARGS...: a table in the background, player 1 from p1.keys; its pid in $pid,
# its port in $port, its code in $code.
host() {
    local name=$1
    shift
    : >"$name.err"  # there before the loop below reads it
    timeout 150 "$bin/dorva" --headless --host 127.0.0.1:0 --keys p1.keys --trace h.jsonl \
        --record h.rec "$@" 2>"$name.err" &
    pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT  # a case that fails leaves no table behind
    local addr=
    for _ in $(seq 600); do
        addr=$(sed -n 's/^dorva: the table is open; join it with --join //p' "$name.err")
        [ -n "$addr" ] && break
        sleep 0.05
    done
    [ -n "$addr" ] || fail "no join address: $(cat "$name.err")"
    port=${addr#*:}
    port=${port%%/*}
    code=${addr##*/}
}

# The real joiner plays player 2's keys to the match's end (with the seat's token file,
# if one is given); both sides have the one-machine trace, and the records are one.
join_and_finish() {
    timeout 150 "$bin/dorva" --headless --keys p2.keys --join "127.0.0.1:$port/$code" \
        "$@" --trace j.jsonl --record j.rec 2>j.err || fail "the joiner: $(cat j.err)"
    wait "$pid" || fail "the table: $(cat h.err)"
    cmp -s h.rec j.rec || fail "the records differ: $(diff h.rec j.rec | head -5)"
    for f in h j; do
        cmp -s one.jsonl "$f.jsonl" ||
            fail "$f.jsonl is not the one-machine trace: $(diff one.jsonl "$f.jsonl" | head -5)"
    done
    diff <(tail -n +2 one.rec) <(tail -n +2 h.rec) >/dev/null || fail "the record's keys differ from one machine's"
}

case_versions() {
    # A hello of protocol version 2, and one of another dorva version: each answered by
    # a refusal that holds both sides' versions, then closed with the refusal's line.
    host h
    timeout 30 "$py" - "$port" "$code" "$version" <<'PY' || fail "the refusals"
import json, sys
from net_proxy import Client, close_reason
port, code, version = int(sys.argv[1]), sys.argv[2], sys.argv[3]
cases = [  # what the hello says, the reason, the words of the line, the peer's versions
    ({"v": 2, "version": version}, "protocol", "another protocol version", 2, version),
    ({"v": 1, "version": "0.9.9-rogue"}, "version", "another version of the program", 1,
     "0.9.9-rogue"),
]
for hello, reason, why, peer_v, peer_version in cases:
    c = Client(port)
    c.send_json(t="hello", program="dorva", role="play", code=code, **hello)
    op, _, payload = c.next(timeout=10)
    assert op == 1, (op, payload)
    m = json.loads(payload)
    want = {"t": "refuse", "v": 1, "reason": reason, "program": "dorva", "version": version,
            "peer_v": peer_v, "peer_program": "dorva", "peer_version": peer_version}
    assert m == want, (m, want)
    op, _, payload = c.next(timeout=10)
    assert op == 8, (op, payload)
    status, text = close_reason(payload)
    line = (f"refused by the table: {why}; it runs dorva {version} (protocol 1), "
            f"this runs dorva {peer_version} (protocol {peer_v})")
    # A close's reason is bounded (a WebSocket close holds at most 123 bytes): the
    # refusal before it holds the whole.
    assert status == 1000 and text == line[:120], (status, text, line)
    c.send(payload, opcode=8)  # the close answered: the table then ends the connection
    assert c.next(timeout=10) is None
    c.close()
PY
    join_and_finish
}

case_flood() {
    # A watcher who sends anything is closed with the reason. A player who sends 300
    # leaves at once: the table reads the first burst of 200 messages (his hello among
    # them) at once and the rest at 50 a second, and relays every one to a watcher, none
    # lost; his key for the other seat then closes him with the reason. Then a message of
    # exactly the size bound, which is read (and refused, as it is no hello), and one a
    # byte over it, and a binary message, each dropping its connection unread. The
    # flooder's seat goes to the real joiner with his token.
    host h --drop-wait 30
    timeout 60 "$py" - "$port" "$code" <<'PY' || fail "the flood"
import json, socket, sys, time
from net_proxy import Client, close_reason
port, code = int(sys.argv[1]), sys.argv[2]
VERSION = open("version").read().strip()

def welcomed(c, role):
    c.send_json(t="hello", v=1, program="dorva", version=VERSION, role=role, code=code)
    got = []
    while True:
        op, _, payload = c.next(timeout=10)
        m = json.loads(payload)
        assert m["t"] in ("welcome", "record"), m
        got.append(m)
        if got[0]["parts"] == len(got) - 1:
            return got[0]

def closed_with(c, reason):
    """The table's close, passing over what came before it, and then the end."""
    while True:
        f = c.next(timeout=10)
        assert f is not None, "no close"
        if f[0] == 8:
            assert close_reason(f[2]) == (1000, reason), close_reason(f[2])
            c.send(f[2], opcode=8)
            assert c.next(timeout=10) is None
            return

watcher = Client(port)
welcomed(watcher, "watch")
# A watcher sends nothing: one that floods is closed at his first message.
rogue = Client(port)
welcomed(rogue, "watch")
for _ in range(50):
    rogue.send_json(t="presence", v=1, watchers=0)
closed_with(rogue, "a watcher sends nothing")
flooder = Client(port)
start = time.monotonic()
seat = welcomed(flooder, "play")
assert seat["seat"] == 2, seat
open("seat.token", "w").write(seat["token"] + "\n")
leave = json.dumps({"t": "leave", "v": 1, "seat": 2}, separators=(",", ":"))
for _ in range(300):
    flooder.send(leave)
times = []
while len(times) < 300:
    op, _, payload = watcher.next(timeout=20)
    m = json.loads(payload)
    if m["t"] == "leave":
        assert m["seat"] == 2, m
        times.append(time.monotonic() - start)
# Read at once: the burst of 200 messages, his hello among them; the last hundred at 50
# a second.
assert sum(t < 1.0 for t in times) >= 150, times
assert 1.6 <= times[299] - times[199] <= 10, times
# His key for the other seat closes his connection.
flooder.send_json(t="key", v=1, seat=1, n=0, code=19200)
closed_with(flooder, "sent a key for the other seat")

# The size bound, 65,536 bytes: a message of exactly that is read, one over is not.
pad = 65536 - len('{"t":"x","p":""}')
at_bound = Client(port)
at_bound.send('{"t":"x","p":"' + "a" * pad + '"}')
op, _, payload = at_bound.next(timeout=10)
assert op == 1 and json.loads(payload)["reason"] == "message", payload
over = Client(port)
over.send('{"t":"x","p":"' + "a" * (pad + 1) + '"}')
frame = over.next(timeout=10)
assert frame is None or frame[0] == 8, frame  # no refusal: closed unread
if frame is not None:
    assert close_reason(frame[2])[0] == 1009, close_reason(frame[2])
    assert over.next(timeout=10) is None
# A binary message is no message of the protocol: its connection is dropped unread too.
binary = Client(port)
binary.send(b'{"t":"x"}', opcode=0x2)
frame = binary.next(timeout=10)
assert frame is None or frame[0] == 8, frame
watcher.close()
PY
    for _ in $(seq 400); do grep -q "^dorva: player 2 has left" h.err && break; sleep 0.05; done
    grep -q "^dorva: player 2 has left: the match waits up to 30 s for them$" h.err ||
        fail "the table: $(cat h.err)"
    join_and_finish --token-file seat.token
    grep -q '^dorva: player 2 is back$' h.err || fail "the table: $(cat h.err)"
}

case_silent() {
    # A connection that never sends its HTTP request is closed at the handshake's 5 s; a
    # WebSocket peer that sends nothing and answers no ping is pinged at half the silence
    # (15 s) and dropped at it; one that answers its pings and says no hello is closed at
    # the hello's 10 s, before the silence. Meanwhile a watcher is let in at once and told
    # that one watches.
    host h
    timeout 60 "$py" - "$port" "$code" "$version" <<'PY' || fail "the silent peers"
import json, socket, sys, threading, time
from net_proxy import Client, close_reason
port, code, version = int(sys.argv[1]), sys.argv[2], sys.argv[3]
start = time.monotonic()
mute = Client(port, upgrade=False)
silent = Client(port)
polite = Client(port)
polite_end = []

def answer_pings():
    while True:
        f = polite.next(timeout=30)
        if f is None:
            return
        if f[0] == 9:
            polite.send(f[2], opcode=0xA)
        elif f[0] == 8:
            polite_end.append((close_reason(f[2])[1], time.monotonic() - start))

answering = threading.Thread(target=answer_pings)
answering.start()
watcher = Client(port)
watcher.send_json(t="hello", v=1, program="dorva", version=version, role="watch", code=code)
op, _, payload = watcher.next(timeout=10)
assert json.loads(payload)["t"] == "welcome", payload
assert time.monotonic() - start < 3, time.monotonic() - start
while json.loads(payload)["t"] != "presence":
    op, _, payload = watcher.next(timeout=5)
assert json.loads(payload)["watchers"] == 1, payload
watcher.close()

def until_closed(c):
    frames = []
    while True:
        try:
            f = c.next(timeout=30)
        except ConnectionResetError:
            f = None
        if f is None:
            return frames, time.monotonic() - start
        frames.append((f[0], time.monotonic() - start))

frames, closed = until_closed(mute)
assert frames == [] and 4.5 <= closed <= 9, (frames, closed)
frames, closed = until_closed(silent)
pings = [t for op, t in frames if op == 9]
assert len(pings) == 1 and 6.5 <= pings[0] <= 12, frames
assert 14.5 <= closed <= 21, closed
answering.join()
assert len(polite_end) == 1, polite_end
reason, at = polite_end[0]
assert reason == "sent no hello within 10 s" and 9.5 <= at < 14.5, polite_end
PY
    join_and_finish
}

case_esc() {
    # An older or rogue client's Esc: a player types his handicap, sends his hashes of the
    # first two shots, then an Esc at his turn and leaves. The table passes the Esc over
    # (a player leaves by `leave`, and never ends the table's run) and waits for him; the
    # real joiner takes the seat back with his token and plays the match to its end.
    host h --drop-wait 30
    timeout 60 "$py" - "$port" "$code" <<'PY' || fail "the rogue's Esc"
import json, struct, sys
from net_proxy import Client
port, code = int(sys.argv[1]), sys.argv[2]
version = open("version").read().strip()
hashes = dict(l.split()[1:3] for l in open("one.rec") if l.startswith("#hash "))
c = Client(port)
c.send_json(t="hello", v=1, program="dorva", version=version, role="play", code=code)
op, _, payload = c.next(timeout=10)
welcome = json.loads(payload)
assert welcome["t"] == "welcome" and welcome["seat"] == 2, welcome
open("seat.token", "w").write(welcome["token"] + "\n")
# 1 0 0 Enter, after player 1's four keys.
for n, key in enumerate((0x0231, 0x0B30, 0x0B30, 0x1C0D), start=4):
    c.send_json(t="key", v=1, seat=2, n=n, code=key)
for shot in (1, 2):
    c.send_json(t="hash", v=1, seat=2, shot=shot, hash=hashes[str(shot)])
# Esc (0x011B), numbered as the first key of his turn: the keys of the record before it.
lines = open("one.rec").read().split("#hash 2 ")[0].split("\n")[1:]
n = sum(int(t.split("*")[1]) if "*" in t else 1
        for l in lines if not l.startswith("#") for t in l.split())
c.send_json(t="key", v=1, seat=2, n=n, code=0x011B)
c.send_json(t="leave", v=1, seat=2)
# A close the table answers, after all it has read of him.
c.send(struct.pack(">H", 1000) + b"gone", opcode=8)
while (f := c.next(timeout=10)) is not None and f[0] != 8:
    pass
c.close()
PY
    for _ in $(seq 400); do grep -q "^dorva: player 2 has left" h.err && break; sleep 0.05; done
    grep -q "^dorva: player 2 has left: the match waits up to 30 s for them$" h.err ||
        fail "the table: $(cat h.err)"
    # His handicap is in the record handed over: the rest of his keys.
    cut -d' ' -f4- p2.keys >rest.keys && mv rest.keys p2.keys
    join_and_finish --token-file seat.token
}

echo "$version" >version  # for the cases' python clients
run_cases "versions flood silent esc" p1.keys p2.keys one.jsonl one.rec version
echo "net_guard_test: ok"
