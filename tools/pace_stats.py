#!/usr/bin/env python3
"""The pace of a shot from the window backend's wait log (BILLIARD_PACE_LOG).

  pace_stats.py LOG STEP_MS

The log has a line per timed wait, "MS END_US", and "K END_US" for each key read.
A step runs from the end of one wait of STEP_MS to the end of the next; its intended
length is the sum of the waits it holds (the step's wait, plus the 2 ms tones of a
click). Steps that hold a key read are left out. Prints the median of actual / intended
over all steps, over plain steps and over clicking steps.
"""
import statistics
import sys


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    step_ms = int(argv[2])
    entries = []
    with open(argv[1]) as f:
        for line in f:
            kind, us = line.split()
            entries.append((None if kind == "K" else int(kind), int(us)))
    ratios = {"all": [], "plain": [], "click": []}
    start = None          # end time of the last step wait
    held = 0              # waits since then
    broken = False        # a key read came in between
    for ms, us in entries:
        if ms is None:
            broken = True
            continue
        held += ms
        if ms == step_ms:
            if start is not None and not broken:
                ratio = (us - start) / 1000.0 / held
                ratios["all"].append(ratio)
                ratios["click" if held > step_ms else "plain"].append(ratio)
            start, held, broken = us, 0, False
    if not ratios["all"]:
        print("no steps in the log")
        return 1
    for name in ("all", "plain", "click"):
        r = ratios[name]
        if r:
            print("steps %-5s %5d  median period / intended %.4f  (min %.3f, max %.3f)"
                  % (name, len(r), statistics.median(r), min(r), max(r)))
    print("MEDIAN %.4f" % statistics.median(ratios["all"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
