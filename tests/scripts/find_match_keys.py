#!/usr/bin/env python3
"""Find the key script of a whole match played to a win, by trying shots through
the headless program and keeping the first that scores.

    find_match_keys.py BUILD_DIR qorin3|dorva

prints one line of keys for the match tests of tests/test_qorin3.cpp and
tests/test_dorva.cpp (rerun it when the ball physics changes). qorin3 is played
with handicaps of 30, dorva with 100; the shooter aims around the object balls
(then over the whole table) with a few forces until his shot scores, and in the
finish phase until it wins.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

RECX, RECXF, RECY, RECYF = 24, 600, 141, 420  # the 640 x 480 table
OPENING = {
    "qorin3": [(-247200, 17600), (370800, 0), (-247200, -17600), (247200, 0)],
    "dorva": [(-247200, 17600), (247200, 0), (-247200, -17600)],
}
HANDICAP = {"qorin3": 30, "dorva": 100}
WIN_KEY = "!Space@60000"  # seen by the win display once the balls are at rest


def sx(x):
    return RECX + (x + 468800) * (RECXF - RECX) // 937600


def sy(y):
    return RECY + (y + 208000) * (RECYF - RECY) // 416000


def run(binary, tokens, tmp):
    fd, keys = tempfile.mkstemp(suffix=".keys", dir=tmp)
    os.close(fd)
    trace = keys + ".jsonl"
    with open(keys, "w") as f:
        f.write("\n".join(tokens) + "\n")
    subprocess.run([binary, "--headless", "--keys", keys, "--trace", trace],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    with open(trace) as f:
        evs = [json.loads(line) for line in f]
    os.remove(keys)
    os.remove(trace)
    return evs


def last_shot(evs):
    start = max(k for k, e in enumerate(evs) if e["ev"] == "shot")
    return evs[start:]


def moves(cur, tgt):
    out = []
    for d, pos, neg in ((tgt[0] - cur[0], "Right", "Left"), (tgt[1] - cur[1], "Down", "Up")):
        k = pos if d > 0 else neg
        n, r = divmod(abs(d), 12)
        if n:
            out.append(f"{k}*{n}")
        if r:
            out.append(f"S-{k}*{r}")
    return out


class Match:
    def __init__(self, build, prog):
        self.binary = os.path.join(build, "bin", prog)
        self.tmp = tempfile.mkdtemp()
        h = f'"{HANDICAP[prog]}"'
        self.tokens = [h, "Enter", h, "Enter"]
        self.cursor = (340, 250)
        self.px = 150
        self.balls = [(sx(x), sy(y)) for x, y in OPENING[prog]]

    def shot(self, tgt, level):
        t = moves(self.cursor, tgt)
        if level != self.px:
            d = (level - self.px) // 10
            t += ["f", f"Right*{d}" if d > 0 else f"Left*{-d}"]
        return t + ["Tab"]

    def targets(self, cue, radius, step, whole):
        if whole:
            return [(x, y) for y in range(RECY, RECYF + 1, 10) for x in range(RECX, RECXF + 1, 10)]
        near = [(dx, dy) for dx in range(-radius, radius + 1, step)
                for dy in range(-radius, radius + 1, step)]
        near.sort(key=lambda p: (p[0] ** 2 + p[1] ** 2, p))
        out = []
        for dx, dy in near:
            for i, (bx, by) in enumerate(self.balls):
                if i != cue:
                    out.append((min(max(bx + dx, RECX), RECXF), min(max(by + dy, RECY), RECYF)))
        return out

    def find(self, cue, goal, extra):
        for whole in (False, True):
            cands = [(t, lv) for lv in (310, 250, 200)
                     for t in self.targets(cue, 24, 3, whole)]
            with ThreadPoolExecutor(os.cpu_count() or 4) as ex:
                for b in range(0, len(cands), 32):
                    chunk = cands[b:b + 32]
                    res = ex.map(lambda c: run(self.binary,
                                               self.tokens + self.shot(*c) + extra, self.tmp),
                                 chunk)
                    for (tgt, lv), evs in zip(chunk, res):
                        j = [e for e in last_shot(evs) if e["ev"] == "judged"]
                        if j and goal(j[-1]):
                            self.tokens += self.shot(tgt, lv) + extra
                            self.cursor, self.px = tgt, lv
                            rest = [e for e in evs if e["ev"] == "rest"][-1]["b"]
                            self.balls = [(sx(b[2]), sy(b[3])) for b in rest]
                            return j[-1]
        return None


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in OPENING:
        sys.exit(__doc__)
    m = Match(sys.argv[1], sys.argv[2])
    try:
        play(m, sys.argv[2])
    finally:
        shutil.rmtree(m.tmp, ignore_errors=True)


def play(m, prog):
    start = HANDICAP[prog] if prog == "qorin3" else HANDICAP[prog] // 20 * 10
    score, order, finish = [start, start], 0, [0, 0]
    for _ in range(20):
        o, before = order, score[order]
        if finish[o]:
            j = m.find(o, lambda j: j["win"] == 1, [WIN_KEY])
        else:
            j = m.find(o, lambda j: j["score"][o] < before and j["order"] == o, [])
        if j is None:
            sys.exit(f"no scoring shot found for player {o + 1} at {before}")
        print(f"player {o + 1}: {j}", file=sys.stderr)
        if j["win"] == 1:
            print(" ".join(m.tokens + ["Esc"]))
            return
        score, order = j["score"], j["order"]
        finish = [f or int(s <= 0) for f, s in zip(finish, score)]
    sys.exit("no win within 20 shots")


if __name__ == "__main__":
    main()
