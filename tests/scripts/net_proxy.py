#!/usr/bin/env python3
"""A loopback TCP proxy for the network tests: one connection at a time from a joiner to a
table, passed on byte for byte, with the joiner's side held back once it has sent a given
number of bytes, until a file appears.

    net_proxy.py TABLE_PORT HOLD_AFTER HELD_FILE RELEASE_FILE

It prints the port it listens on (on 127.0.0.1) as its first line. After HOLD_AFTER
bytes from the joiner it writes HELD_FILE and passes nothing more from the joiner until
RELEASE_FILE exists; the table's bytes go on meanwhile. It ends when the connection
ends, or after 60 s whatever happens."""
import os
import socket
import sys
import threading
import time


def main():
    table_port, hold_after = int(sys.argv[1]), int(sys.argv[2])
    held_file, release_file = sys.argv[3], sys.argv[4]
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    threading.Timer(60, lambda: os._exit(3)).start()
    joiner, _ = server.accept()
    table = socket.create_connection(("127.0.0.1", table_port))

    def table_to_joiner():
        try:
            while data := table.recv(65536):
                joiner.sendall(data)
            joiner.shutdown(socket.SHUT_WR)
        except OSError:
            pass  # the joiner is gone

    threading.Thread(target=table_to_joiner, daemon=True).start()
    sent = 0
    while data := joiner.recv(65536):
        if sent < hold_after <= sent + len(data):
            cut = hold_after - sent
            table.sendall(data[:cut])
            sent += cut
            data = data[cut:]
            open(held_file, "w").close()
            while not os.path.exists(release_file):
                time.sleep(0.02)
        table.sendall(data)
        sent += len(data)
    table.shutdown(socket.SHUT_WR)
    time.sleep(0.5)
    os._exit(0)


if __name__ == "__main__":
    main()
