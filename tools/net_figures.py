#!/usr/bin/env python3
"""Network play's figures on loopback, for tools/net_figures.sh:

    net_figures.py BUILD_DIR WORK_DIR

1. Key latency: player 1's handicap and first two turns of the golden dorva match typed
   by xdotool into a --host window under Xvfb, a key every 100 ms and every 30 ms; and
   three whole matches of 11 shots between a headless --host (player 1) and a headless
   --join (player 2); the joiner headless from player 2's keys; both sides under strace.
   A key of player 1 is read on the host when the host's link thread writes its frame to
   the socket (sendmsg; the key was read microseconds before), and on the joiner when the
   joiner's game thread takes the event that frame became out of its link's inbox (the
   read of the inbox's eventfd that follows the link thread's write to it). Median and
   99th percentile; also the part of it up to the joiner's recvmsg (the link).
2. A watcher joining a match of about 500 shots: the host and a joiner play 500 shots
   (their own keys, a few per shot), the joiner's script runs out at his turn and the
   table waits for him; a headless --watch is started then, and is live when its trace
   holds the rest of the last shot's balls (a trace is written at every rest).
   Three watchers, one after another. For comparison, the time a computer-played record
   of 726 shots takes to play headless from its keys (the watcher's play-through, without
   the link).
3. Bytes per shot: the joiner's link of the 500-shot match passes through net_proxy.py's
   count mode: WebSocket payload bytes of each message type, each way.
"""
import json
import os
import re
import statistics
import subprocess
import sys
import time

BUILD, WORK = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(BUILD, "bin", "dorva")
sys.path.insert(0, os.path.join(HERE, "tests", "scripts"))
from net_proxy import Frames  # noqa: E402

STRACE = ["strace", "-f", "-ttt", "--seccomp-bpf", "-s", "65536",
          "-e", "trace=sendmsg,recvmsg,read,write,eventfd2"]


def open_table(args, err, prefix=()):
    """A headless table; its process and its join address."""
    p = subprocess.Popen([*prefix, BIN, "--headless", "--host", "127.0.0.1:0", *args],
                         stderr=open(err, "w"), stdout=subprocess.DEVNULL)
    for _ in range(600):
        m = re.search(r"join it with --join (\S+)", open(err).read())
        if m:
            return p, m.group(1)
        time.sleep(0.05)
    raise SystemExit(f"no join address: {open(err).read()}")


def unescape(s):
    """strace's C-style string as bytes."""
    out = bytearray()
    i = 0
    simple = {"n": 10, "t": 9, "r": 13, "v": 11, "f": 12, '"': 34, "\\": 92}
    while i < len(s):
        c = s[i]
        if c != "\\":
            out.append(ord(c))
            i += 1
            continue
        m = re.match(r"[0-7]{1,3}", s[i + 1:])
        if m:
            out.append(int(m.group(0), 8))
            i += 1 + len(m.group(0))
        elif s[i + 1] == "x":
            out.append(int(s[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(simple[s[i + 1]])
            i += 2
    return bytes(out)


LINE = re.compile(r"^(\d+)\s+(\d+\.\d+) (.*)$")
IOV = re.compile(r'iov_base="((?:[^"\\]|\\.)*)"')


def syscalls(path):
    """(tid, time, text) of every finished call, an unfinished one joined to its end."""
    pending = {}
    for raw in open(path):
        m = LINE.match(raw.rstrip("\n"))
        if not m:
            continue
        tid, t, text = int(m.group(1)), float(m.group(2)), m.group(3)
        if text.endswith("<unfinished ...>"):
            pending[tid] = text[:-len("<unfinished ...>")]
            continue
        if text.startswith("<... "):
            text = pending.pop(tid, "") + text[text.index(">") + 1:]
        yield tid, t, text


def messages(calls, call):
    """(time, message) of each text frame that one socket's `call`s carry, in order (the
    first socket the link's thread uses; its HTTP upgrade passed over)."""
    frames, sock = Frames(), None
    for tid, t, text in calls:
        if not text.startswith(call) or "iov_base" not in text:
            continue
        fd = int(text[len(call):text.index(",")])
        data = b"".join(unescape(x) for x in IOV.findall(text))
        if sock is None and data.startswith(b"HTTP/1.1 101 "):
            sock = fd  # the WebSocket's, not the window's X connection
        if fd != sock:
            continue
        for op, _, payload in frames.feed(data):
            if op == 1:
                yield t, json.loads(payload)


def latencies(h_st, j_st):
    """For each key of player 1: from the host's sendmsg of its frame to the joiner's game
    thread taking its event, and to the joiner's recvmsg of it (seconds)."""
    sent = {}  # key number -> the host's sendmsg of it
    for t, m in messages(syscalls(h_st), "sendmsg("):
        if m.get("t") == "key" and m.get("seat") == 1:
            sent.setdefault(m["n"], t)
    calls = list(syscalls(j_st))
    main_tid = calls[0][0]
    inbox = next(int(x.rsplit("= ", 1)[1]) for _, _, x in calls if x.startswith("eventfd2("))
    received = list(messages(calls, "recvmsg("))
    pushes = [t for tid, t, x in calls if tid != main_tid and x.startswith(f"write({inbox},")]
    takes = [t for tid, t, x in calls
             if tid == main_tid and x.startswith(f"read({inbox},") and x.endswith("= 8")]
    lat, link = [], []
    # The inbox's first event is the connection's opening; then one a message.
    for i, (t_recv, m) in enumerate(received):
        if m.get("t") != "key" or m.get("seat") != 1 or m["n"] not in sent:
            continue
        taken = next(t for t in takes if t >= pushes[i + 1])
        lat.append(taken - sent[m["n"]])
        link.append(t_recv - sent[m["n"]])
    return lat, link


def key_latency(rounds=3):
    keys = key_scripts()
    lat, link = [], []
    for r in range(rounds):
        h_st, j_st = f"{WORK}/h{r}.st", f"{WORK}/j{r}.st"
        table, addr = open_table(["--keys", keys[1]], f"{WORK}/h{r}.err",
                                 [*STRACE, "-o", h_st])
        subprocess.run([*STRACE, "-o", j_st, BIN, "--headless", "--join", addr, "--keys",
                        keys[2]], stderr=open(f"{WORK}/j{r}.err", "w"), check=True)
        table.wait()
        a, b = latencies(h_st, j_st)
        lat += a
        link += b
    return lat, link


def xkeys(tokens):
    """Key-script tokens as xdotool's key names."""
    names = {"Enter": "Return", "Tab": "Tab"}
    out = []
    for tok in tokens:
        name, _, times = tok.partition("*")
        shift = name.startswith("S-")
        name = name[2:] if shift else name
        name = names.get(name, name)
        out += [("shift+" if shift else "") + name] * int(times or 1)
    return out


def wait_trace(path, event, count, limit=60):
    start = time.monotonic()
    while time.monotonic() - start < limit:
        if os.path.exists(path) and open(path).read().count(f'"ev":"{event}"') >= count:
            return
        time.sleep(0.05)
    raise SystemExit(f"no {count} {event} events in {path}")


def typed_latency(delay_ms):
    """Player 1's handicap and first two turns typed into a host's window under Xvfb by
    xdotool, a key every `delay_ms`; the joiner headless, both under strace."""
    keys = key_scripts()
    p1 = open(keys[1]).read().split()
    tab = [i for i, k in enumerate(p1) if k == "Tab"]
    parts = [p1[:3], p1[3:tab[0] + 1], p1[tab[0] + 1:tab[1] + 1]]
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               SDL_RENDER_DRIVER="software", HOME=f"{WORK}/home", XDG_DATA_HOME=f"{WORK}/data")
    env.pop("WAYLAND_DISPLAY", None)
    os.makedirs(f"{WORK}/home", exist_ok=True)
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    env["DISPLAY"] = ":" + os.read(r, 16).decode().strip()
    name = f"typed{delay_ms}"
    h_st, j_st, trace = f"{WORK}/{name}_h.st", f"{WORK}/{name}_j.st", f"{WORK}/{name}.jsonl"
    table = joiner = None
    try:
        table = subprocess.Popen([*STRACE, "-o", h_st, BIN, "--host", "127.0.0.1:0",
                                  "--trace", trace], env=env,
                                 stderr=open(f"{WORK}/{name}_h.err", "w"))
        for _ in range(600):
            m = re.search(r"join it with --join (\S+)", open(f"{WORK}/{name}_h.err").read())
            if m:
                break
            time.sleep(0.05)
        joiner = subprocess.Popen([*STRACE, "-o", j_st, BIN, "--headless", "--join", m.group(1),
                                   "--keys", keys[2]], stderr=open(f"{WORK}/{name}_j.err", "w"))
        win = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "dorva"],
                             env=env, capture_output=True, text=True, timeout=30).stdout.split()
        if not win:
            win = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "dorva"],
                                 env=env, capture_output=True, text=True, timeout=30).stdout.split()
        subprocess.run(["xdotool", "windowfocus", "--sync", win[0]], env=env, timeout=10)
        for i, part in enumerate(parts):
            if i == 1:
                wait_trace(trace, "display", 1)
            if i == 2:
                wait_trace(trace, "rest", 1)
            subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *xkeys(part)], env=env,
                           timeout=120, check=True)
        wait_trace(trace, "rest", 2, 120)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Escape"], env=env, timeout=10)
        table.wait(timeout=30)
        joiner.wait(timeout=30)
    finally:
        for p in (table, joiner):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        xvfb.terminate()
        xvfb.wait()
    return latencies(h_st, j_st)


def key_scripts():
    """Each player's keys of the 11-shot golden match, as a person types them."""
    rec = open(os.path.join(HERE, "tests/records/dorva-level10.rec")).read().replace("~", "")
    lines = [l for l in rec.split("\n") if l and not l.startswith("#")]
    first = lines[0].split()
    turns = [first[6:]] + [l.split() for l in lines[1:]]
    keys = {1: first[:3], 2: first[3:6]}
    for who, turn in zip([1, 1, 2, 2, 2, 2, 2, 1, 2, 1, 2], turns):
        keys[who] += turn
    keys[2] += ["!Enter@3000"]
    paths = {}
    for who in (1, 2):
        paths[who] = f"{WORK}/p{who}.keys"
        open(paths[who], "w").write(" ".join(keys[who]) + "\n")
    return paths


def pct(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(round(p / 100 * (len(xs) - 1))))]


def long_match(min_shots=500):
    """Keys of a long match: each shot a few keys; the handicaps 500 each."""
    patterns = [["Tab"], ["Left*3", "Tab"], ["Right*2", "Tab"], ["Up*4", "Tab"],
                ["Down*2", "Tab"]]
    shots = [patterns[i % len(patterns)] for i in range(min_shots + 60)]
    hc = ["5", "0*2", "Enter"]
    open(f"{WORK}/long.keys", "w").write(" ".join(hc * 2 + sum(shots, [])) + "\n")
    subprocess.run([BIN, "--headless", "--keys", f"{WORK}/long.keys", "--trace",
                    f"{WORK}/long.jsonl"], check=True)
    cues = [json.loads(l)["cue"] for l in open(f"{WORK}/long.jsonl") if '"ev":"shot"' in l]
    wins = [l for l in open(f"{WORK}/long.jsonl") if '"ev":"match"' in l and '"won"' in l]
    assert not wins, "a match was won: the shots are not one match"
    n = next(i for i in range(min_shots, len(cues)) if cues[i] == 1)  # shot n+1: player 2's
    for who in (1, 2):
        mine = [k for i in range(n) if cues[i] == who - 1 for k in shots[i]]
        open(f"{WORK}/long{who}.keys", "w").write(" ".join(hc + mine) + "\n")
    return n


def watcher_join(addr, shots, name):
    """Seconds from a watcher's start to its first trace line and to its live state."""
    trace = f"{WORK}/{name}.jsonl"
    start = time.monotonic()
    p = subprocess.Popen([BIN, "--headless", "--watch", addr, "--trace", trace],
                         stderr=open(f"{WORK}/{name}.err", "w"))
    first = live = None
    seen = 0
    while live is None and time.monotonic() - start < 30:
        try:
            text = open(trace).read()
        except FileNotFoundError:
            text = ""
        if text and first is None:
            first = time.monotonic() - start
        # The last shot's balls at rest: its trace is written then, and the watcher then
        # waits on the link for the match's next key.
        seen = text.count('"ev":"rest"')
        if seen >= shots:
            live = time.monotonic() - start
        time.sleep(0.001)
    p.terminate()
    p.wait()
    assert live is not None, f"{name}: {seen} shots of {shots} after 30 s"
    return first, live


def heavy_replay():
    """Seconds a 726-shot record of the computer against itself takes to play headless."""
    open(f"{WORK}/hc.keys", "w").write("5 0*2 Enter 5 0*2 Enter\n")
    subprocess.run([BIN, "--headless", "--computer", "both", "--level", "1", "--seed", "7",
                    "--keys", f"{WORK}/hc.keys", "--record", f"{WORK}/comp.rec"], check=True)
    keys = [l for l in open(f"{WORK}/comp.rec") if l.strip() and not l.startswith("#")]
    match = " ".join(keys).replace("\n", " ").split()
    body = match[6:]
    twice = match[:6] + body + ["!Enter@3000"] + body
    open(f"{WORK}/heavy.keys", "w").write(" ".join(twice) + "\n")
    start = time.monotonic()
    subprocess.run([BIN, "--headless", "--keys", f"{WORK}/heavy.keys", "--trace",
                    f"{WORK}/heavy.jsonl"], check=True)
    took = time.monotonic() - start
    shots = sum('"ev":"judged"' in l for l in open(f"{WORK}/heavy.jsonl"))
    return took, shots, len(twice)


def main():
    sys.stdout.reconfigure(line_buffering=True)
    lat, link = key_latency()
    ms = [x * 1000 for x in lat]
    print(f"key from the host to the joiner: median {statistics.median(ms):.2f} ms, "
          f"99th percentile {pct(ms, 99):.2f} ms, most {max(ms):.2f} ms "
          f"({len(ms)} keys of player 1 in 3 matches)")
    lk = [x * 1000 for x in link]
    print(f"  of it the link, host's sendmsg to joiner's recvmsg: median "
          f"{statistics.median(lk):.2f} ms, 99th percentile {pct(lk, 99):.2f} ms")
    for delay in (100, 30):
        lat, link = typed_latency(delay)
        ms, lk = [x * 1000 for x in lat], [x * 1000 for x in link]
        print(f"typed into the host's window a key every {delay} ms: median "
              f"{statistics.median(ms):.2f} ms, 99th percentile {pct(ms, 99):.2f} ms, most "
              f"{max(ms):.2f} ms ({len(ms)} keys); the link's median {statistics.median(lk):.2f} "
              f"ms, 99th percentile {pct(lk, 99):.2f} ms")

    n = long_match()
    table, addr = open_table(["--keys", f"{WORK}/long1.keys", "--drop-wait", "60", "--record",
                              f"{WORK}/long_h.rec"], f"{WORK}/long_h.err")
    port, code = addr.split(":")[1].split("/")
    proxy = subprocess.Popen([sys.executable, os.path.join(HERE, "tests/scripts/net_proxy.py"),
                              port, "0", "count", f"{WORK}/counts.jsonl", "280"],
                             stdout=subprocess.PIPE, text=True)
    try:
        proxy_port = proxy.stdout.readline().strip()
        start = time.monotonic()
        subprocess.run([BIN, "--headless", "--keys", f"{WORK}/long2.keys", "--join",
                        f"127.0.0.1:{proxy_port}/{code}", "--record", f"{WORK}/long_j.rec"],
                       stderr=open(f"{WORK}/long_j.err", "w"), check=True)
        played = time.monotonic() - start
        for _ in range(200):
            if "has left" in open(f"{WORK}/long_h.err").read():
                break
            time.sleep(0.05)
        joins = [watcher_join(addr, n, f"w{i}") for i in range(3)]
    finally:
        table.terminate()
        table.wait()
        time.sleep(0.3)
        proxy.terminate()
        proxy.wait()
    print(f"a watcher joining a match of {n} shots: live after "
          + ", ".join(f"{live:.3f}" for _, live in joins) + " s (three watchers; its first "
          "trace line after " + ", ".join(f"{first:.3f}" for first, _ in joins) + " s)")
    print(f"  (the host and the joiner played the {n} shots in {played:.1f} s)")
    took, shots, keys = heavy_replay()
    print(f"  a record of the computer against itself, {shots} shots and {keys} key tokens, "
          f"plays headless in {took:.3f} s")

    counts = [json.loads(l) for l in open(f"{WORK}/counts.jsonl")]
    c = counts[0]
    rec = os.path.getsize(f"{WORK}/long_h.rec")
    for way, what in (("to_table", "joiner to table"), ("to_joiner", "table to joiner")):
        types = c[way]["types"]
        play = sum(v["bytes"] for t, v in types.items() if t in ("key", "hash"))
        frames = sum(v["frames"] for t, v in types.items() if t in ("key", "hash"))
        total = sum(v["bytes"] for v in types.values())
        print(f"bytes per shot, {what}: {play / n:.1f} of keys and hashes "
              f"({frames / n:.2f} messages), {total / n:.1f} of every message, "
              f"{c[way]['wire'] / n:.1f} on the wire (frames, upgrade and TCP payload)")
    print(f"  by type: " + json.dumps(c))
    print(f"  the table's record of the {n} shots: {rec} bytes")


main()
