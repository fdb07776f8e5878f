#!/usr/bin/env python3
"""Checks the #hash lines of a record against the state the run's trace shows at rest.

usage: hashes.py RECORD TRACE

The hash of shot N is computed here apart from the programs: every ball's bx, by, obx,
oby (the shot's "rest" event), both scores and the turn (its "judged" event; 0 on the
practice table), both finish flags (its "panel" event; 0 on the practice table) and N,
each as a little-endian 32-bit value, hashed with 64-bit FNV-1a. Every shot of the trace
must have its line, with that hash, and the record no other. Prints what differs and
exits with 1.
"""

import json
import re
import sys

sys.dont_write_bytecode = True


def fnv1a64(fields):
    h = 0xCBF29CE484222325
    for v in fields:
        v &= 0xFFFFFFFF
        for k in range(4):
            h ^= (v >> (8 * k)) & 0xFF
            h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def shots(trace):
    """(n, fields) of every shot in the trace."""
    out = []
    cur = None
    with open(trace) as f:
        for line in f:
            ev = json.loads(line)
            kind = ev["ev"]
            if kind == "shot":
                cur = {"n": ev["n"], "score": [0, 0], "order": 0, "finish": [0, 0]}
                out.append(cur)
            elif cur is None:
                continue
            elif kind == "rest":
                cur["balls"] = ev["b"]
            elif kind == "judged":
                cur["score"], cur["order"] = ev["score"], ev["order"]
            elif kind == "panel":
                cur["finish"] = ev.get("cush", ev.get("gara"))
    result = []
    for s in out:
        fields = [v for b in s["balls"] for v in b]
        fields += s["score"] + [s["order"]] + s["finish"] + [s["n"]]
        result.append((s["n"], fnv1a64(fields)))
    return result


def main():
    record, trace = sys.argv[1], sys.argv[2]
    lines = {}
    with open(record) as f:
        for line in f:
            m = re.match(r"#hash (\d+) ([0-9a-f]{16})$", line.rstrip("\n"))
            if m:
                lines[int(m.group(1))] = int(m.group(2), 16)
    bad = 0
    want = shots(trace)
    if not want:
        print("no shot in the trace")
        bad += 1
    for n, h in want:
        if lines.get(n) != h:
            print("shot %d: record says %s, the trace gives %016x"
                  % (n, "%016x" % lines[n] if n in lines else "nothing", h))
            bad += 1
    extra = set(lines) - {n for n, _ in want}
    if extra:
        print("hash lines for shots the trace does not have: %s" % sorted(extra))
        bad += 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
