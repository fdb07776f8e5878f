#!/usr/bin/env python3
"""Writes a random but legal key script for one of the programs, from a seed.

usage: gen_keys.py PROGRAM SEED [--shots N] [--adapter A] [--build DIR] [-o FILE]

The script types the handicaps (qorin3 and dorva; small ones often, sometimes after a
refused entry: out of range, letters, nothing), then plays turns: aiming with and without
Shift (arrows, letters, keypad), the force gauge, the spin selector, the massé control
(from handicap 200 in the two-player games, always on the practice table), controls left
for other controls, keys no control knows, keys pressed while the balls roll ('!'), the
key that ends a win display, R now and then (a new match; on the practice table the ball
setting mode, with Space, balls moved, pushed onto the cushion lines or onto other balls,
and a command key to fix them), and Esc at the end.

Without --build the script is written blind, from the seed alone. With --build the
shots are chosen by playing them: the program of that build runs on the script so far
(headless), the balls are aimed at where they lie, and a few candidate shots are tried
so that matches reach the finish phase and are won.

The first line is "# soak: key=value ...": the program, seed, adapter and what the
script makes the program do (shots, handicaps, new matches by R, ball settings), for
check_trace.py; each shot's line ends with "# shot N: aim X Y force F masse M".
"""

import argparse
import os
import random
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide  # noqa: E402
import turns as tn  # noqa: E402
from keymodel import Script  # noqa: E402
from rules import OPENING  # noqa: E402

ADAPTERS = ["vga"] * 6 + ["ega", "ega64", "egamono", "herc", "herc"]


def blind(program, seed, shots, adapter):
    rng = random.Random("%s-%d" % (program, seed))
    s = Script(rng, program, adapter)
    nums = None
    if program != "vuzuvivi":
        nums = tn.handicaps(s, rng)
        ok = [v >= 200 for v in nums]
        s.masse_ok = ok[0] if ok[0] == ok[1] else None
    reset_share = rng.choice([0.02, 0.05, 0.12])
    known = [screen(s, b) for b in OPENING["vuzuvivi"]]  # until the first shot
    for k in range(shots):
        if program == "vuzuvivi":
            if rng.random() < (0.5 if k == 0 else 0.2):
                tn.setting_session(s, rng, known if s.shots == 0 else None)
                if s.mode == "shoot":
                    s.newline(s.count_shot())
                    continue
                if s.mode == "masse" or s.mode == "force" or s.mode == "spin":
                    tn.control_moves(s, rng, s.mode)
            s.newline(tn.blind_turn(s, rng))
            continue
        if rng.random() < reset_share:
            s.command("reset")
        comment = tn.blind_turn(s, rng)
        s.tok(tn.WIN_KEY)
        s.newline(comment)
    tn.finish(s, rng)
    header = "program=%s seed=%d adapter=%s mode=blind shots=%d" % (program, seed, adapter,
                                                                    s.shots)
    if nums:
        header += " num=%d,%d resets=%d" % (nums[0], nums[1], s.resets)
    else:
        header += " settings=%d" % s.settings
    return s.render(header)


def screen(s, b):
    x0, x1, y0, y1 = s.rect
    return [x0 + (b[0] + 468800) * (x1 - x0) // 937600, y0 + (b[1] + 208000) * (y1 - y0) // 416000]


def plan(program, seed, guided):
    """The adapter and the number of shots of a script, from its seed."""
    rng = random.Random("%s-%d-plan" % (program, seed))
    adapter = rng.choice(ADAPTERS)
    return adapter, rng.randint(12, 40) if guided else rng.randint(10, 60)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("program", choices=["qorin3", "dorva", "vuzuvivi"])
    ap.add_argument("seed", type=int)
    ap.add_argument("--shots", type=int, help="shots to play (default: from the seed)")
    ap.add_argument("--adapter", help="the adapter the script is for (default: from the seed)")
    ap.add_argument("--build", help="play the shots through this build's program")
    ap.add_argument("-o", "--output", help="write here (default: standard output)")
    args = ap.parse_args()
    adapter, shots = plan(args.program, args.seed, bool(args.build))
    adapter = args.adapter or adapter
    shots = args.shots or shots
    if args.build:
        text = guide.guided(args.program, args.seed, shots, adapter, args.build)
    else:
        text = blind(args.program, args.seed, shots, adapter)
    if args.output:
        with open(args.output, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
