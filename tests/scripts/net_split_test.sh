#!/usr/bin/env bash
# Network play over a bad link, on loopback: a joiner whose every byte (the handshake and
# each frame) reaches the table and comes back cut into pieces of a few bytes, late, plays
# the match one machine plays, with the same record; meanwhile connections that send the
# table garbage, or a frame cut short before they go, are closed and the table plays on.
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "$1" net_split_test.sh
source "$here/tests/scripts/net_lib.sh"

host h --keys p1.keys --trace h.jsonl --record h.rec
coproc PROXY { exec timeout 150 "$py" "$here/tests/scripts/net_split_proxy.py" "$port" 41; }
proxy_pid=$PROXY_PID  # bash unsets PROXY_PID once the proxy has ended
read -r proxy_port <&"${PROXY[0]}"
timeout 150 "$bin/dorva" --headless --keys p2.keys --join "127.0.0.1:$proxy_port/$code" \
    --trace j.jsonl --record j.rec 2>j.err &
joiner=$!

# While the match plays: the rogue connections, each closed by the table.
"$py" - "$port" <<'PY' || fail "a rogue connection"
import socket, sys, time
port = int(sys.argv[1])

def closed(sock):
    """What the table sent before it closed the connection (within 10 s)."""
    sock.settimeout(10)
    got = b""
    try:
        while data := sock.recv(4096):
            got += data
    except TimeoutError:
        raise AssertionError("the table keeps a rogue connection open")
    except ConnectionResetError:
        pass
    return got

# Bytes that are no request at all: closed, with no handshake.
s = socket.create_connection(("127.0.0.1", port))
s.sendall(bytes(range(256)) * 4 + b"\r\n\r\n")
got = closed(s)
assert not got.startswith(b"HTTP/1.1 101"), got[:80]

# A WebSocket handshake, then a frame that says 100 bytes follow and brings 10: the table
# waits for the rest, and its link is unharmed when the peer goes.
s = socket.create_connection(("127.0.0.1", port))
s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
s.settimeout(10)
head = b""
while b"\r\n\r\n" not in head:
    data = s.recv(4096)
    assert data, head
    head += data
assert head.startswith(b"HTTP/1.1 101"), head[:80]
s.sendall(bytes([0x81, 0x80 | 100, 1, 2, 3, 4]) + b"x" * 10)
time.sleep(0.2)
s.close()
PY

wait "$joiner" || fail "the joiner through the split link: $(cat j.err)"
wait "$pid" || fail "the table: $(cat h.err)"
kill "$proxy_pid" 2>/dev/null || true
same_match j
echo "net_split_test: ok"
