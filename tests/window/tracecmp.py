#!/usr/bin/python3
"""Compare the traces of a window run and a headless run of the same keys.

  tracecmp.py WINDOW.jsonl HEADLESS.jsonl

The two must hold the same events in the same order, field for field. The one thing
the window may change is the wait per simulation step (`dt` of the display event),
which the start-up calibration measures on the real clock: if that differs, the dt
field and the milliseconds a tone sounded (`ms` of the tone events, which count the
waits) are left out. Exit status 0 when they agree, 1 (with the first difference on
standard error) when not.
"""
import json
import sys


def load(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    a, b = load(argv[1]), load(argv[2])
    dt = [next((e.get("dt") for e in t if e.get("ev") == "display"), None) for t in (a, b)]
    if dt[0] != dt[1]:
        sys.stderr.write("note: dt %s in the window, %s headless\n" % (dt[0], dt[1]))
        for t in (a, b):
            for e in t:
                if e.get("ev") == "display":
                    e.pop("dt", None)
                elif e.get("ev") == "tone":
                    e.pop("ms", None)
    for i, (ea, eb) in enumerate(zip(a, b)):
        if ea != eb:
            sys.stderr.write("event %d differs:\n  window:   %s\n  headless: %s\n" %
                             (i + 1, json.dumps(ea)[:300], json.dumps(eb)[:300]))
            return 1
    if len(a) != len(b):
        sys.stderr.write("%d events in the window's trace, %d in the headless one\n" %
                         (len(a), len(b)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
