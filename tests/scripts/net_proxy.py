#!/usr/bin/env python3
"""A loopback TCP proxy for the network tests, between joiners and a table: each
connection is passed on byte for byte, and the first one is held back or cut once the
joiner has sent a given number of bytes.

    net_proxy.py TABLE_PORT AFTER hold HELD_FILE RELEASE_FILE
    net_proxy.py TABLE_PORT AFTER cut CUT_FILE
    net_proxy.py TABLE_PORT 0 alter FROM TO ALTERED_FILE
    net_proxy.py TABLE_PORT 0 count COUNT_FILE [SECONDS]

It prints the port it listens on (on 127.0.0.1) as its first line. `hold`: after AFTER
bytes from the joiner it writes HELD_FILE and passes nothing more from him until
RELEASE_FILE exists; the table's bytes go on meanwhile. `cut`: after AFTER bytes from
the joiner both sockets are closed (the rest of what he sent is lost), CUT_FILE is
written, and the next connections are passed on whole. `alter`: the first FROM in the
table's bytes to the first joiner becomes TO (of the same length, so that the WebSocket
frame around it, unmasked from the table, stays whole) and ALTERED_FILE is written.
`count`: every connection is passed on whole, and when one ends a line of JSON is added to
COUNT_FILE: for each way (`to_table`, `to_joiner`) the bytes passed (`wire`, the HTTP
upgrade among them) and, for each WebSocket message type ("t"; "ping", "pong", "close"
for the control frames), the frames and their payload bytes. It ends after 60 s (SECONDS
with `count`) whatever happens.

The WebSocket code here (a frame reader, and a small client, `Client`) is the tests'
own, for rogue peers and for counting: it holds no more than the framing of RFC 6455."""
import base64
import json
import os
import socket
import struct
import sys
import threading
import time

CONTROL = {0x8: "close", 0x9: "ping", 0xA: "pong"}


class Frames:
    """Reads WebSocket frames out of a byte stream as it comes, after the HTTP upgrade's
    head (up to its blank line) when `http` is set."""

    def __init__(self, http=True):
        self.buf = b""
        self.http = http

    def feed(self, data):
        """The whole frames the bytes complete: (opcode, fin, payload), unmasked."""
        self.buf += data
        out = []
        if self.http:
            end = self.buf.find(b"\r\n\r\n")
            if end < 0:
                return out
            self.buf = self.buf[end + 4:]
            self.http = False
        while len(self.buf) >= 2:
            b0, b1 = self.buf[0], self.buf[1]
            n, at = b1 & 0x7F, 2
            if n == 126:
                if len(self.buf) < 4:
                    break
                n, at = struct.unpack(">H", self.buf[2:4])[0], 4
            elif n == 127:
                if len(self.buf) < 10:
                    break
                n, at = struct.unpack(">Q", self.buf[2:10])[0], 10
            mask = b""
            if b1 & 0x80:
                mask, at = self.buf[at:at + 4], at + 4
            if len(self.buf) < at + n:
                break
            payload = self.buf[at:at + n]
            if mask:
                payload = bytes(c ^ mask[i % 4] for i, c in enumerate(payload))
            self.buf = self.buf[at + n:]
            out.append((b0 & 0x0F, bool(b0 & 0x80), payload))
        return out


def frame(payload, opcode=0x1, fin=True, mask=True):
    """One frame as a client sends it (masked), or as a table does (`mask` false)."""
    head = bytes([(0x80 if fin else 0) | opcode])
    m = 0x80 if mask else 0
    n = len(payload)
    if n < 126:
        head += bytes([m | n])
    elif n < 1 << 16:
        head += bytes([m | 126]) + struct.pack(">H", n)
    else:
        head += bytes([m | 127]) + struct.pack(">Q", n)
    if not mask:
        return head + payload
    key = os.urandom(4)
    return head + key + bytes(c ^ key[i % 4] for i, c in enumerate(payload))


class Client:
    """A WebSocket client on a loopback table, for the tests' rogue peers: it says and
    answers only what it is told to (no pong of its own)."""

    def __init__(self, port, timeout=10.0, upgrade=True):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.frames = Frames(http=upgrade)
        self.pending = []
        if upgrade:
            key = base64.b64encode(os.urandom(16)).decode()
            self.sock.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                               "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                               f"Sec-WebSocket-Key: {key}\r\n"
                               "Sec-WebSocket-Version: 13\r\n\r\n").encode())
            # A client sends nothing more before the table's answer (RFC 6455, 4.1).
            head = b""
            while b"\r\n\r\n" not in head:
                data = self.sock.recv(1)
                if not data:
                    raise ConnectionError("the table closed the connection at the upgrade")
                head += data
            if not head.startswith(b"HTTP/1.1 101 "):
                raise ConnectionError(f"no upgrade: {head[:80]!r}")
            self.frames = Frames(http=False)

    def send(self, text, opcode=0x1):
        self.sock.sendall(frame(text.encode() if isinstance(text, str) else text, opcode))

    def send_json(self, **fields):
        self.send(json.dumps(fields, separators=(",", ":")))

    def next(self, timeout=None):
        """The next frame (opcode, fin, payload), or None once the table has closed the
        connection; socket.timeout past the time."""
        if timeout is not None:
            self.sock.settimeout(timeout)
        while not self.pending:
            data = self.sock.recv(65536)
            if not data:
                return None
            self.pending += self.frames.feed(data)
        return self.pending.pop(0)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def close_reason(payload):
    """A close frame's code and reason."""
    if len(payload) < 2:
        return None, ""
    return struct.unpack(">H", payload[:2])[0], payload[2:].decode(errors="replace")


class Tally:
    """The bytes one way of a connection carries, by WebSocket message type."""

    def __init__(self):
        self.frames = Frames()
        self.wire = 0
        self.types = {}

    def feed(self, data):
        self.wire += len(data)
        for opcode, _, payload in self.frames.feed(data):
            name = CONTROL.get(opcode)
            if name is None:
                try:
                    name = json.loads(payload).get("t", "?")
                except ValueError:
                    name = "?"
            t = self.types.setdefault(name, {"frames": 0, "bytes": 0})
            t["frames"] += 1
            t["bytes"] += len(payload)

    def summary(self):
        return {"wire": self.wire, "types": self.types}


def pipe(src, dst, tally=None):
    try:
        while data := src.recv(65536):
            if tally:
                tally.feed(data)
            dst.sendall(data)
        dst.shutdown(socket.SHUT_WR)
    except OSError:
        pass  # the other side is gone


count_lock = threading.Lock()


def serve_counted(joiner, table, count_file):
    """Both ways passed on whole and counted; the counts written once both have ended."""
    ways = {"to_table": Tally(), "to_joiner": Tally()}
    back = threading.Thread(target=pipe, args=(table, joiner, ways["to_joiner"]))
    back.start()
    pipe(joiner, table, ways["to_table"])
    back.join()
    with count_lock, open(count_file, "a") as out:
        out.write(json.dumps({k: v.summary() for k, v in ways.items()}) + "\n")


def pipe_altered(src, dst, old, new, altered_file):
    """Passes src on to dst with the first `old` replaced by `new`; until then the end of
    what came that could begin it is kept back for the next read."""
    held = b""
    try:
        while data := src.recv(65536):
            held += data
            if old is not None:
                at = held.find(old)
                if at >= 0:
                    held = held[:at] + new + held[at + len(old):]
                    old = None
                    open(altered_file, "w").close()
                else:
                    keep = next(k for k in range(min(len(old) - 1, len(held)), -1, -1)
                                if held.endswith(old[:k]))
                    dst.sendall(held[:len(held) - keep])
                    held = held[len(held) - keep:]
                    continue
            dst.sendall(held)
            held = b""
        dst.sendall(held)
        dst.shutdown(socket.SHUT_WR)
    except OSError:
        pass  # the other side is gone


def serve(joiner, table_port, after, mode, files):
    try:
        table = socket.create_connection(("127.0.0.1", table_port))
    except OSError:
        joiner.close()  # the table is gone
        return
    if mode == "count":
        serve_counted(joiner, table, files[0])
        return
    if mode == "alter" and after is not None:
        old, new = files[0].encode(), files[1].encode()
        assert len(old) == len(new) > 1
        threading.Thread(target=pipe_altered, args=(table, joiner, old, new, files[2]),
                         daemon=True).start()
        after = None
    else:
        threading.Thread(target=pipe, args=(table, joiner), daemon=True).start()
    sent = 0
    try:
        while data := joiner.recv(65536):
            if after is not None and sent < after <= sent + len(data):
                cut = after - sent
                table.sendall(data[:cut])
                sent += cut
                data = data[cut:]
                open(files[0], "w").close()
                if mode == "cut":
                    for sock in (joiner, table):  # at once, whatever the other thread reads
                        sock.shutdown(socket.SHUT_RDWR)
                        sock.close()
                    return
                while not os.path.exists(files[1]):
                    time.sleep(0.02)
            table.sendall(data)
            sent += len(data)
        table.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def main():
    table_port, after, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    files = sys.argv[4:]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    print(server.getsockname()[1], flush=True)
    limit = float(files[1]) if mode == "count" and len(files) > 1 else 60
    threading.Timer(limit, lambda: os._exit(3)).start()
    first = True
    while True:
        joiner, _ = server.accept()
        threading.Thread(target=serve, daemon=True,
                         args=(joiner, table_port, after if first else None, mode, files)).start()
        first = False


if __name__ == "__main__":
    main()
