#!/usr/bin/env python3
"""Runs the three billiard programs headless on random (seeded) key scripts with step
traces, and replays every shot with the reference model of physics_ref.py: the launch,
every step (all seven values of every ball), every ball contact and cushion contact (same
step, same balls, same order) and the rest event must agree.

usage: check_traces.py BUILD_DIR [--seed N] [--shots N] [--jobs N] [--all] [--keep DIR]

On the first difference it prints the shot, the step, the ball and both values and exits
with 1 (with --all it goes on with the next shot, each shot starting from the positions
the program reports).
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import physics_ref as ref  # noqa: E402

STEP_FIELDS = ("bx", "by", "dx", "dy", "spn", "rlx", "rly")

# (program, adapter, number of shots relative to --shots); every practice run starts from
# a layout of its own, so there are several short ones.
RUNS = [
    ("qorin3", "vga", 1.0),
    ("qorin3", "herc", 0.5),
    ("dorva", "vga", 1.0),
    ("dorva", "ega", 0.5),
] + [("vuzuvivi", "vga", 0.2)] * 5 + [("vuzuvivi", "ega", 0.2)] * 2 + [("vuzuvivi", "herc", 0.2)]


# ---------------------------------------------------------------- key scripts

MOVES = ("Left", "Right", "Up", "Down")
STEP = {"Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1)}

# The screen corners of the playing area and the screen size, per adapter: used only to
# aim at balls whose positions are known (at the opening and after a new match).
SCREENS = {
    "vga": (640, 480, 24, 600, 141, 420),
    "ega": (640, 350, 24, 600, 102, 306),
    "herc": (720, 348, 27, 675, 102, 304),
}

# Opening positions in table units.
OPENING = {
    "qorin3": [(-247200, 17600), (370800, 0), (-247200, -17600), (247200, 0)],
    "dorva": [(-247200, 17600), (247200, 0), (-247200, -17600)],
    "vuzuvivi": [(-247200, 17600), (370800, 17600), (0, 17600), (247200, 17600)],
}


class ScriptMaker:
    """Writes a random key script, keeping track of the aiming cursor (and, while they are
    known, of the balls' screen positions) so that some shots can be aimed at a ball."""

    LAYOUTS = ("stack", "cushion", "touch", "cluster", "plain")

    def __init__(self, rng, program, adapter, layout=0):
        self.layout = self.LAYOUTS[layout % len(self.LAYOUTS)]
        self.rng = rng
        self.program = program
        _, _, self.recx, self.recxf, self.recy, self.recyf = SCREENS[adapter]
        self.cur = [340, 250]
        self.keys = []
        self.known = None  # screen centres of the balls when known
        self.opening()

    # -- positions

    def screen(self, x, y):
        sx = self.recx + (x + 468800) * (self.recxf - self.recx) // 937600
        sy = self.recy + (y + 208000) * (self.recyf - self.recy) // 416000
        return [sx, sy]

    def opening(self):
        self.known = [self.screen(x, y) for x, y in OPENING[self.program]]

    # -- keys

    def point_moves(self, pt, key, fine, n):
        """One movement key n times on a point kept inside the playing area."""
        st = 1 if fine else 12
        ddx, ddy = STEP[key]
        for _ in range(n):
            pt[0] += ddx * st
            pt[1] += ddy * st
            if pt[0] < self.recx:
                pt[0] += st
            elif pt[0] > self.recxf:
                pt[0] -= st
            elif pt[1] < self.recy:
                pt[1] += st
            elif pt[1] > self.recyf:
                pt[1] -= st
        name = ("S-" if fine else "") + key
        self.keys.append(name if n == 1 else "%s*%d" % (name, n))

    def random_moves(self, pt, count, fine_share=0.3, max_rep=12):
        for _ in range(count):
            self.point_moves(pt, self.rng.choice(MOVES), self.rng.random() < fine_share,
                             self.rng.randint(1, max_rep))

    def go_to(self, pt, target):
        """Moves a point to a target pixel inside the playing area."""
        for axis, (neg, pos) in enumerate((("Left", "Right"), ("Up", "Down"))):
            d = target[axis] - pt[axis]
            key = pos if d > 0 else neg
            d = abs(d)
            if d // 12:
                self.point_moves(pt, key, False, d // 12)
            if d % 12:
                self.point_moves(pt, key, True, d % 12)

    def free_moves(self, count, max_rep):
        """Moves in a control whose point is not tracked (spin, massé)."""
        for _ in range(count):
            k = self.rng.choice(MOVES)
            n = self.rng.randint(1, max_rep)
            self.keys.append(k if n == 1 else "%s*%d" % (k, n))

    # -- shots

    def extras(self, controls):
        rng = self.rng
        for ctl in controls:
            self.keys.append(ctl)
            if ctl == "f":
                self.keys.append("%s*%d" % (rng.choice(["Left", "Right"]), rng.randint(1, 16)))
            elif ctl == "s":
                self.free_moves(rng.randint(1, 3), 8)
                if rng.random() < 0.4:
                    self.keys.append("S-%s*%d" % (rng.choice(MOVES), rng.randint(1, 4)))
            elif ctl == "g" and rng.random() < 0.7:
                self.free_moves(rng.randint(1, 3), 15)
                for _ in range(rng.randint(1, 3)):
                    self.keys.append("S-%s*%d" % (rng.choice(MOVES), rng.randint(1, 12)))

    def random_shot(self):
        rng = self.rng
        self.keys.append("d")
        self.random_moves(self.cur, rng.randint(1, 4), max_rep=25)
        self.extras(rng.sample(["f", "s", "g"], rng.randint(0, 3)))
        self.keys.append("Tab")
        self.known = None

    def aimed_shot(self, cue):
        """Aims near another ball whose screen position is known."""
        rng = self.rng
        others = [b for b in range(len(self.known)) if b != cue]
        target = list(self.known[rng.choice(others)])
        spread = rng.choice([0, 2, 6, 12, 20])
        target[0] += rng.randint(-spread, spread)
        target[1] += rng.randint(-spread, spread)
        target[0] = min(max(target[0], self.recx), self.recxf)
        target[1] = min(max(target[1], self.recy), self.recyf)
        self.keys.append("d")
        self.go_to(self.cur, target)
        self.extras(rng.sample(["f", "f", "s", "g"], rng.randint(0, 2)))
        self.keys.append("Tab")
        self.known = None

    def new_match(self):
        self.keys.append("r")
        self.opening()

    def setting(self, placements):
        """vuzuvivi: the ball setting mode; placements: (ball, target pixel) in ball order."""
        self.keys.append("r")
        w = 0
        for ball, target in placements:
            while w != ball:
                self.keys.append("Space")
                w = (w + 1) % 4
            self.go_to(self.known[ball], target)

    def build(self, shots):
        rng = self.rng
        if self.program == "qorin3":
            self.keys += ['"%d"' % rng.choice([30, 120, 199, 250, 299, 300, 500]), "Enter",
                          '"%d"' % rng.choice([60, 200, 299, 300, 420, 500]), "Enter"]
        elif self.program == "dorva":
            self.keys += ['"%d"' % rng.choice([100, 150, 200, 299, 300, 500]), "Enter",
                          '"%d"' % rng.choice([120, 250, 300, 480, 500]), "Enter"]
        if self.program == "vuzuvivi":
            self.vuzuvivi_opening()
        for _ in range(shots):
            if self.program != "vuzuvivi" and rng.random() < 0.35:
                self.new_match()
                self.aimed_shot(0)
            elif self.program == "vuzuvivi" and rng.random() < 0.15:
                self.keys.append("r")
                for _ in range(rng.randint(1, 3)):
                    self.keys += ["Space"] * rng.randint(0, 3)
                    self.free_moves(rng.randint(1, 4), 20)
                self.random_shot()
            else:
                self.random_shot()
        return " ".join(self.keys) + "\n"

    def vuzuvivi_opening(self):
        """The first shot of a practice run starts from a known layout, arranged by hand:
        balls touching or on top of each other, or a ball on the cushion line."""
        rng = self.rng
        k = self.known
        kind = self.layout
        if kind == "touch":
            # ball 0 next to ball 2, then shoot at ball 2 or away from it
            t = [k[2][0] - rng.choice([19, 20, 21]), k[2][1] + rng.choice([-1, 0, 1, 5])]
            self.setting([(0, t)])
        elif kind == "stack":
            # ball 1 on top of ball 2, the two centres the same
            self.setting([(1, list(k[2])), (2, list(k[2]))])
        elif kind == "cushion":
            # ball 1 on the right cushion line, ball 0 on its row: a hard hit drives it out
            row = k[1][1] + 36
            self.setting([(0, [k[1][0] - 60, row]), (1, [self.recxf, row])])
            self.keys.append("d")
            self.go_to(self.cur, [self.recxf, row])
            self.keys += ["f", "Right*20", "Tab"]
            self.known = None
            return
        elif kind == "cluster":
            # three balls around ball 2, touching
            self.setting([(0, [k[2][0] - 20, k[2][1]]), (1, [k[2][0] + 20, k[2][1]]),
                          (3, [k[2][0], k[2][1] - 20])])
        self.aimed_shot(0)
# ---------------------------------------------------------------- comparison

class Mismatch(Exception):
    pass


def describe(ev):
    return json.dumps(ev, sort_keys=True)


def check_shot(ctx, geo, shot, trace_events):
    """Replays one shot; trace_events is the list of launch/step/contact/cushion/rest
    events that followed the shot event. Returns (steps, events compared)."""
    where = "%s/%s shot %d" % (ctx["program"], ctx["adapter"], shot["n"])
    practice = "num" not in shot
    cue = shot["cue"]
    balls = shot["balls"]
    num = 500 if practice else shot["num"][shot["order"]]
    bx, by = balls[cue]
    got = ref.launch(geo, bx, by, shot["cx"], shot["cy"], shot["fx"], shot["sp"], shot["ro"],
                     shot["macci"], shot["scx"], shot["scy"], shot["lcx"], shot["lcy"],
                     num, practice)
    if not trace_events or trace_events[0]["ev"] != "launch":
        raise Mismatch("%s: no launch event after the shot" % where)
    lev = trace_events[0]
    want = (lev["dx"], lev["dy"], lev["spn"], lev["rlx"], lev["rly"])
    for name, m, t in zip(("dx", "dy", "spn", "rlx", "rly"), got, want):
        if m != t:
            raise Mismatch("%s: launch %s: model %d, program %d\n  shot: %s"
                           % (where, name, m, t, describe(shot)))
    table = ref.Table(balls)
    table.set_cue(cue, *got)
    table.run()
    compared = 1
    model = table.events
    rest = trace_events[1:]
    for k in range(max(len(model), len(rest))):
        if k >= len(model):
            raise Mismatch("%s: the program has more events; next: %s" % (where, describe(rest[k])))
        if k >= len(rest):
            raise Mismatch("%s: the model has more events; next: %r" % (where, model[k]))
        m, t = model[k], rest[k]
        kind = m[0]
        if t["ev"] != kind:
            raise Mismatch("%s: event %d: model %r, program %s"
                           % (where, k, m[:2] + m[2:4] if kind != "step" else m[:2],
                              describe(t)))
        compared += 1
        if kind == "step":
            if t["t"] != m[1]:
                raise Mismatch("%s: step number: model %d, program %d" % (where, m[1], t["t"]))
            for bi, (mb, tb) in enumerate(zip(m[2], t["b"])):
                for fi, name in enumerate(STEP_FIELDS):
                    if mb[fi] != tb[fi]:
                        raise Mismatch(
                            "%s: step %d ball %d %s: model %d, program %d\n  model  %s\n"
                            "  program %s" % (where, m[1], bi, name, mb[fi], tb[fi], mb, tb))
            if len(m[2]) != len(t["b"]):
                raise Mismatch("%s: step %d: ball count" % (where, m[1]))
        elif kind == "contact":
            mt = {"t": m[1], "i": m[2], "j": m[3], "approach": m[4]}
            tt = {key: t[key] for key in mt}
            if mt != tt:
                raise Mismatch("%s: contact: model %s, program %s" % (where, mt, tt))
        elif kind == "cushion":
            mt = {"t": m[1], "ball": m[2], "corner": m[3]}
            tt = {key: t[key] for key in mt}
            if mt != tt:
                raise Mismatch("%s: cushion: model %s, program %s" % (where, mt, tt))
        elif kind == "rest":
            if m[1] != t["steps"]:
                raise Mismatch("%s: rest after %d steps in the model, %d in the program"
                               % (where, m[1], t["steps"]))
            for bi, (mb, tb) in enumerate(zip(m[2], t["b"])):
                if mb[:2] != tb[:2]:
                    raise Mismatch("%s: rest ball %d: model %s, program %s"
                                   % (where, bi, mb[:2], tb[:2]))
    return table.steps, compared


KINDS = {"launch", "step", "contact", "cushion", "rest"}


def check_trace(ctx, path, keep_going):
    geo = None
    stats = {"shots": 0, "steps": 0, "events": 0, "failures": 0}
    shot = None
    pending = []

    def finish():
        nonlocal shot, pending
        if shot is None:
            return
        try:
            steps, n = check_shot(ctx, geo, shot, pending)
            stats["shots"] += 1
            stats["steps"] += steps
            stats["events"] += n
        except Mismatch as e:
            stats["failures"] += 1
            print("DIFFERENCE:", e)
            print("  run: %s" % ctx["cmd"])
            if not keep_going:
                raise
        shot, pending = None, []

    with open(path) as f:
        for line in f:
            ev = json.loads(line)
            kind = ev.get("ev")
            if kind == "display" and geo is None:
                geo = ref.Geometry.from_display(ev)
            elif kind == "shot":
                finish()
                shot = ev
            elif kind in KINDS and shot is not None:
                pending.append(ev)
                if kind == "rest":
                    finish()
    if shot is not None:
        # the program ended during a shot only if the trace was cut; compare what exists
        finish()
    return stats


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seed", type=int, default=10)
    ap.add_argument("--shots", type=int, default=48,
                    help="shots of a full-length run (the other runs are shorter)")
    ap.add_argument("--jobs", type=int, default=2, help="programs run at the same time")
    ap.add_argument("--all", action="store_true", help="go on after a difference")
    ap.add_argument("--keep", help="keep the scripts and traces in this folder")
    args = ap.parse_args()

    bindir = os.path.join(os.path.abspath(args.build), "bin")
    work = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="reference-")
    os.makedirs(work, exist_ok=True)
    try:
        return run_all(args, bindir, work)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


def run_all(args, bindir, work):
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    started = time.time()
    runs = []
    for index, (program, adapter, share) in enumerate(RUNS):
        rng = random.Random("%d/%d/%s/%s" % (args.seed, index, program, adapter))
        shots = max(1, int(args.shots * share))
        script = os.path.join(work, "%02d-%s-%s.keys" % (index, program, adapter))
        trace = os.path.join(work, "%02d-%s-%s.jsonl" % (index, program, adapter))
        with open(script, "w") as f:
            f.write(ScriptMaker(rng, program, adapter, index).build(shots))
        cmd = [os.path.join(bindir, program), "--headless", "--adapter", adapter,
               "--keys", script, "--trace", trace, "--trace-steps"]
        runs.append(({"program": program, "adapter": adapter, "cmd": " ".join(cmd)},
                     cmd, trace, shots))

    def play(cmd):
        return subprocess.run(cmd, cwd=work, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)

    total = {"shots": 0, "steps": 0, "events": 0, "failures": 0}
    status = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(play, cmd) for _, cmd, _, _ in runs]
        for (ctx, cmd, trace, shots), fut in zip(runs, futures):
            res = fut.result()
            if res.returncode != 0:
                print("reference: %s exited with %d: %s" % (ctx["cmd"], res.returncode,
                                                            res.stderr.strip()[-2000:]))
                for other in futures:
                    other.cancel()
                return 1
            try:
                stats = check_trace(ctx, trace, args.all)
            except Mismatch:
                for other in futures:
                    other.cancel()
                return 1
            if stats["shots"] + stats["failures"] < shots:
                print("reference: %s: only %d of %d shots in the trace"
                      % (ctx["cmd"], stats["shots"] + stats["failures"], shots))
                status = 1
            for key in total:
                total[key] += stats[key]
    if total["failures"]:
        status = 1
    print("reference: %d shots, %d steps, %d events compared, %d differences (%.1f s)"
          % (total["shots"], total["steps"], total["events"], total["failures"],
             time.time() - started))
    if ref.counts:
        print("reference: rare cases met: " + ", ".join(
            "%s %d" % kv for kv in sorted(ref.counts.items())))
    return status


if __name__ == "__main__":
    sys.exit(main())
