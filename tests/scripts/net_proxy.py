#!/usr/bin/env python3
"""A loopback TCP proxy for the network tests, between joiners and a table: each
connection is passed on byte for byte, and the first one is held back or cut once the
joiner has sent a given number of bytes.

    net_proxy.py TABLE_PORT AFTER hold HELD_FILE RELEASE_FILE
    net_proxy.py TABLE_PORT AFTER cut CUT_FILE

It prints the port it listens on (on 127.0.0.1) as its first line. `hold`: after AFTER
bytes from the joiner it writes HELD_FILE and passes nothing more from him until
RELEASE_FILE exists; the table's bytes go on meanwhile. `cut`: after AFTER bytes from
the joiner both sockets are closed (the rest of what he sent is lost), CUT_FILE is
written, and the next connections are passed on whole. It ends after 60 s whatever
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


def serve(joiner, table_port, after, mode, files):
    try:
        table = socket.create_connection(("127.0.0.1", table_port))
    except OSError:
        joiner.close()  # the table is gone
        return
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
