#!/usr/bin/env python3
"""Checks the pictures of shots against the run's step trace (written with --trace-steps).

  pictures.py diagram TRACE PNG N       the diagram of shot N: every ball's path passes
                                        through the centre of every step of the shot,
                                        in the colour of the disc where the ball stopped
  pictures.py replay TRACE PNG N STEP   a screenshot taken during the instant replay of
                                        shot N after step STEP: every ball's path so far
                                        is traced through its step centres, where no
                                        ball stands on it

The screen mapping is worked out here from the trace's display event (recx, recxf, recy,
recyf), in integer arithmetic truncating toward zero. The cloth's colour is the commonest
within the cushion lines. A pixel where the paths of two balls meet shows one of them; a point within two ball radii of a mark, a ball, a number
or the end disc is left out. Prints what differs and exits with 1.
"""

import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "window"))
from pngcmp import decode  # noqa: E402


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def shot_steps(trace, n):
    """The display event, and for shot n its start balls and the balls after each step."""
    display, steps, start, cur = None, [], None, None
    for line in open(trace):
        ev = json.loads(line)
        kind = ev["ev"]
        if kind == "display":
            display = ev
        elif kind == "shot":
            cur = ev["n"]
            if cur == n:
                start = [b[:2] for b in ev["balls"]]
        elif kind == "step" and cur == n:
            steps.append([b[:2] for b in ev["b"]])
        elif kind == "rest" and cur == n:
            break
    if start is None or not steps:
        sys.exit("no shot %d with steps in %s" % (n, trace))
    return display, start, steps


class Screen:
    def __init__(self, display, png):
        self.g = display
        self.w, self.h, self.rows = decode(png)
        self.rr = display["rr"]
        # The cloth: the commonest colour within the cushion lines.
        g, seen = display, {}
        for y in range(g["recy"], g["recyf"] + 1, 3):
            row = self.rows[y]
            for x in range(g["recx"], g["recxf"] + 1, 3):
                c = tuple(row[3 * x:3 * x + 3])
                seen[c] = seen.get(c, 0) + 1
        self.cloth = max(seen, key=seen.get)

    def xy(self, p):
        g = self.g
        x = g["recx"] + tdiv((p[0] + 468800) * (g["recxf"] - g["recx"]), 937600)
        y = g["recy"] + tdiv((p[1] + 208000) * (g["recyf"] - g["recy"]), 416000)
        return x, y

    def at(self, p):
        x, y = self.xy(p)
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def near(self, p, q, radii):
        (x, y), (u, v) = self.xy(p), self.xy(q)
        r = radii * self.rr
        return abs(x - u) <= r and abs(y - v) <= r


def check_paths(scr, paths, colour, keep_out):
    """Every point of every ball's path in its colour, away from the points to keep out."""
    bad, seen = 0, 0
    for i, path in enumerate(paths):
        for k, p in enumerate(path):
            if any(scr.near(p, q, 2) for q in keep_out):
                continue
            seen += 1
            got = scr.at(p)
            if got != colour[i] and (got == scr.cloth or got not in colour):
                print("ball %d, point %d at %s: pixel %s, not the path's %s"
                      % (i, k, scr.xy(p), got, colour[i]))
                bad += 1
    if seen == 0:
        print("no point of a path to look at")
        bad += 1
    return bad


def moved(path):
    return any(p != path[0] for p in path)


def main():
    what, trace, png, n = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    display, start, steps = shot_steps(trace, n)
    scr = Screen(display, png)
    nballs = len(start)
    paths = [[start[i]] + [s[i] for s in steps] for i in range(nballs)]
    if what == "diagram":
        if (scr.w, scr.h) != (display["maxx"], display["maxy"]):
            sys.exit("the diagram is %d x %d, the screen %d x %d"
                     % (scr.w, scr.h, display["maxx"], display["maxy"]))
        colour = [scr.at(p[-1]) for p in paths]  # the disc where each ball stopped
        for i, c in enumerate(colour):
            if c == scr.cloth:
                sys.exit("ball %d: no disc where it stopped (%s)" % (i, c))
        # Marks and their numbers stand where a path bends; the discs at the ends.
        keep_out = [p[-1] for p in paths]
        for i, p in enumerate(paths):
            for k in range(1, len(p) - 1):
                a, b, c = p[k - 1], p[k], p[k + 1]
                if abs(c[0] - 2 * b[0] + a[0]) >= 200 or abs(c[1] - 2 * b[1] + a[1]) >= 200:
                    keep_out.append(b)  # a contact: the path turns sharply
        live = [p for p in paths if moved(p)]
        bad = check_paths(scr, live, [colour[paths.index(p)] for p in live], keep_out)
    elif what == "replay":
        upto = int(sys.argv[5])
        now = steps[upto - 1]
        colour = {}
        paths = [p[:upto + 1] for p in paths]
        keep_out = list(now)
        # The colour of each path: what most of its points away from the balls show.
        for i, p in enumerate(paths):
            seen = [scr.at(q) for q in p if not any(scr.near(q, b, 2) for b in keep_out)]
            seen = [c for c in seen if c != scr.cloth]
            colour[i] = max(set(seen), key=seen.count) if seen else None
        live = [i for i, p in enumerate(paths) if moved(p)]
        if not live:
            sys.exit("no ball moved by step %d" % upto)
        for i in live:
            if colour[i] is None:
                print("ball %d moved, but no path of it is on the screen" % i)
                sys.exit(1)
        bad = check_paths(scr, [paths[i] for i in live], [colour[i] for i in live], keep_out)
    else:
        sys.exit("usage: pictures.py diagram|replay TRACE PNG N [STEP]")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
