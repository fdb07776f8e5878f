#!/usr/bin/env python3
"""A loopback TCP proxy for the network tests that passes every byte on, in both
directions, but cut into pieces of 1 to 7 bytes with pauses between them (mostly under
0.5 ms, one piece in 100 held 20 ms), from a fixed seed: the WebSocket frames and the HTTP
handshake arrive split at every place and late.

    net_split_proxy.py TABLE_PORT SEED

It prints the port it listens on (on 127.0.0.1) as its first line, and ends after 120 s
whatever happens."""
import os
import random
import socket
import sys
import threading
import time


def pipe(src, dst, rng):
    try:
        while data := src.recv(65536):
            while data:
                n = rng.randint(1, 7)
                dst.sendall(data[:n])
                data = data[n:]
                time.sleep(0.02 if rng.random() < 0.01 else rng.random() * 0.0005)
        dst.shutdown(socket.SHUT_WR)
    except OSError:
        pass  # the other side is gone


def serve(joiner, table_port, seed):
    try:
        table = socket.create_connection(("127.0.0.1", table_port))
    except OSError:
        joiner.close()
        return
    for sock in (joiner, table):
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    threading.Thread(target=pipe, args=(table, joiner, random.Random(seed * 2 + 1)),
                     daemon=True).start()
    pipe(joiner, table, random.Random(seed * 2))


def main():
    table_port, seed = int(sys.argv[1]), int(sys.argv[2])
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    print(server.getsockname()[1], flush=True)
    threading.Timer(120, lambda: os._exit(3)).start()
    n = 0
    while True:
        joiner, _ = server.accept()
        threading.Thread(target=serve, args=(joiner, table_port, seed + n), daemon=True).start()
        n += 1


if __name__ == "__main__":
    main()
