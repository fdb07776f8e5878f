#!/usr/bin/env python3
"""A loopback TCP proxy for the network tests, between joiners and a table: each
connection is passed on byte for byte, and the first one is held back or cut once the
joiner has sent a given number of bytes.

    net_proxy.py TABLE_PORT AFTER hold HELD_FILE RELEASE_FILE
    net_proxy.py TABLE_PORT AFTER cut CUT_FILE
    net_proxy.py TABLE_PORT 0 alter FROM TO ALTERED_FILE

It prints the port it listens on (on 127.0.0.1) as its first line. `hold`: after AFTER
bytes from the joiner it writes HELD_FILE and passes nothing more from him until
RELEASE_FILE exists; the table's bytes go on meanwhile. `cut`: after AFTER bytes from
the joiner both sockets are closed (the rest of what he sent is lost), CUT_FILE is
written, and the next connections are passed on whole. `alter`: the first FROM in the
table's bytes to the first joiner becomes TO (of the same length, so that the WebSocket
frame around it, unmasked from the table, stays whole) and ALTERED_FILE is written. It ends after 60 s whatever
happens."""
import os
import socket
import sys
import threading
import time


def pipe(src, dst):
    try:
        while data := src.recv(65536):
            dst.sendall(data)
        dst.shutdown(socket.SHUT_WR)
    except OSError:
        pass  # the other side is gone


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
    threading.Timer(60, lambda: os._exit(3)).start()
    first = True
    while True:
        joiner, _ = server.accept()
        threading.Thread(target=serve, daemon=True,
                         args=(joiner, table_port, after if first else None, mode, files)).start()
        first = False


if __name__ == "__main__":
    main()
