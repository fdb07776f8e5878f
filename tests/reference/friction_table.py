"""The cloth's friction at several speeds, by the reference model: a lone ball on the
open cloth, from its velocity (dx, dy) and its roll (rlx, rly), step after step until
the friction stops it. For each start it gives the velocity and roll after the first
step, after 10 and after 100 (the friction works in every step, on a ball at rest
too, as the shot's loop has it), the first step that leaves the ball without
velocity, and the distance it rolled until then (the sum of its free advances, x and
y).

  friction_table.py            prints the table as the rows of tests/test_friction_table.cpp (its kRuns)
  friction_table.py --check F  exits with 1 unless F holds exactly those rows
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import physics_ref as ref  # noqa: E402

# (what, dx, dy, rlx, rly): the speeds from the slowest that still moves to beyond the
# hardest shot, sliding, rolling, drawn back, with side roll, in every direction.
STARTS = [
    ("just moving", 28, 0, 0, 0),
    ("slow, sliding", 300, 0, 0, 0),
    ("slow, diagonal", -250, 180, 0, 0),
    ("medium, sliding", 3000, 0, 0, 0),
    ("medium, rolling", 0, -3000, -3000, 0),
    ("medium, drawn back", -3000, 0, 0, -3000),
    ("firm, sliding", 12000, -5000, 0, 0),
    ("firm, rolling", 12000, 0, 0, -12000),
    ("firm, roll across the motion", -9000, -8000, 6000, 0),
    ("hard, sliding", 24000, 0, 0, 0),
    ("hard, drawn back", 0, 24000, -24000, 0),
    ("hard, rolling, diagonal", -17000, -17000, -17000, 17000),
    ("beyond the hardest shot", 40000, 3000, 0, -20000),
]

LIMIT = 20000  # steps: every start stops long before


def roll(dx, dy, rlx, rly):
    """The rows of one start: after steps 1, 10 and 100, the stop step, the distance."""
    t = ref.Table([[0, 0]])
    t.set_cue(0, dx, dy, 0, rlx, rly)
    after = {}
    stop = 0
    dist_x = dist_y = 0
    for step in range(1, LIMIT + 1):
        # The free advance, then the friction (the ball is kept away from everything).
        if not stop:
            dist_x += t.dx[0]
            dist_y += t.dy[0]
        t.friction(0)
        if step in (1, 10, 100):
            after[step] = (t.dx[0], t.dy[0], t.rlx[0], t.rly[0])
        if not stop and t.dx[0] == 0 and t.dy[0] == 0:
            stop = step
        if stop and step >= 100:
            return after, stop, dist_x, dist_y
    raise SystemExit("a start that does not stop within %d steps" % LIMIT)


def rows():
    out = []
    for what, dx, dy, rlx, rly in STARTS:
        after, stop, dist_x, dist_y = roll(dx, dy, rlx, rly)
        cells = ", ".join("{%s}" % ", ".join(str(v) for v in after[s]) for s in (1, 10, 100))
        out.append('    {"%s", {%d, %d, %d, %d}, %s, %d, %d, %d},'
                   % (what, dx, dy, rlx, rly, cells, stop, dist_x, dist_y))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", metavar="FILE")
    args = ap.parse_args()
    want = rows()
    if not args.check:
        print("\n".join(want))
        return 0
    with open(args.check, encoding="utf-8") as f:
        lines = f.read().splitlines()
    # The table's rows: the lines between its opening and closing lines.
    try:
        first = lines.index("const FrictionRun kRuns[] = {") + 1
        last = lines.index("};", first)
    except ValueError:
        print("friction table: no table kRuns in %s" % args.check)
        return 1
    have = lines[first:last]
    if have == want:
        print("friction table: %s holds the reference model's %d rows" % (args.check, len(want)))
        return 0
    print("friction table: %s differs from the reference model:" % args.check)
    for h, w in zip(have + [""] * len(want), want + [""] * len(have)):
        if h != w:
            print("  file:  %s\n  model: %s" % (h, w))
    return 1


if __name__ == "__main__":
    sys.exit(main())
