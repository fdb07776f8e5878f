"""Guided key scripts: the shots are chosen by playing them. The program of a build runs
headless on the script written so far, and its trace tells where the balls lie and how
the match stands; the next shot is aimed at a ball from there, and in the two-player
games a few candidate shots are tried, keeping one that scores (or wins, in the finish
phase). What the program reports only steers the choice of keys: the soak judges every
shot again from the trace, with rules.py.
"""

import json
import math
import os
import random
import shutil
import subprocess
import tempfile
import threading

from keymodel import Script
import rules
import turns as tn

RADIUS = 16000
# The events of a run the guide does not read: most of its lines (a ball lying against a
# cushion touches it at every step).
UNREAD = ('"ev":"cushion"', '"ev":"contact"', '"ev":"tone"', '"ev":"launch"')
# Candidates tried per shot, and the program runs a script may take in all.
TRIES = {"qorin3": (3, 12), "dorva": (6, 18)}  # (counting down, finish phase)
# Force levels of the candidate shots: the stronger ones score more often (a strong shot
# meets more cushions and balls), so the weaker are left to the blind scripts.
LEVELS = [310, 290, 270]  # three cushions
LEVELS_FOUR_BALL = [300, 300, 250, 200]
BUDGET = 600


def play(cmd, timeout):
    """Runs a program: (exit status, standard error, whether it was stopped for taking
    more than timeout seconds). A watchdog stops it: waiting with a timeout would poll,
    which costs more than a short run itself."""
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    killed = []

    def kill():
        killed.append(True)
        proc.kill()

    timer = threading.Timer(timeout, kill)
    timer.start()
    try:
        _, err = proc.communicate()
    finally:
        timer.cancel()
    return proc.returncode, err.decode(errors="replace"), bool(killed)


class Runner:
    def __init__(self, build, program, adapter):
        self.binary = os.path.join(os.path.abspath(build), "bin", program)
        self.adapter = adapter
        self.tmp = tempfile.mkdtemp(prefix="soak-guide-")
        self.runs = 0

    def run(self, text):
        self.runs += 1
        keys = os.path.join(self.tmp, "k")
        trace = os.path.join(self.tmp, "t.jsonl")
        with open(keys, "w") as f:
            f.write(text)
        if os.path.exists(trace):
            os.remove(trace)
        _, _, late = play([self.binary, "--headless", "--adapter", self.adapter, "--keys", keys,
                           "--trace", trace], 600)
        if late:
            raise RuntimeError("a run of the script so far took more than 600 s")
        events = []
        try:
            with open(trace) as f:
                events = [json.loads(line) for line in f
                          if line.strip() and not any(k in line for k in UNREAD)]
        except (OSError, ValueError):
            pass
        return events

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


def last_shot(events):
    """The events of the last shot (from its "shot" event on), or []."""
    for k in range(len(events) - 1, -1, -1):
        if events[k].get("ev") == "shot":
            return events[k:]
    return []


def balls_after(events, program):
    """Where the balls lie after the run: the last rest or ball setting."""
    balls = [list(b) for b in rules.OPENING[program]]
    for ev in events:
        if ev.get("ev") == "rest":
            balls = [b[:2] for b in ev["b"]]
        elif ev.get("ev") == "setting":
            balls = [list(b) for b in ev["b"]]
    return balls


def match_after(events, program):
    """score, finish flags, order and whether the last shot won, after the run."""
    shot = last_shot(events)
    judged = [e for e in shot if e.get("ev") == "judged"]
    panel = [e for e in shot if e.get("ev") == "panel"]
    if not judged or not panel:
        return None
    j, p = judged[-1], panel[-1]
    return {"score": p["score"], "finish": p[rules.FINISH_FIELD[program]],
            "order": j["order"], "win": j["win"] == 1, "steps": last_rest_steps(shot)}


def last_rest_steps(shot):
    rest = [e for e in shot if e.get("ev") == "rest"]
    return rest[-1]["steps"] if rest else 0


def start_match(program, nums):
    return {"score": [rules.starting_score(program, v) for v in nums], "finish": [0, 0],
            "order": 0, "win": False, "steps": 0}


# ---------------------------------------------------------------------- aiming

def ghost(cue, obj, nxt):
    """Where the cue ball's centre must be when it meets obj for a stun shot to send it
    on towards nxt (the right angle of the two paths: the point on the circle over obj-nxt
    at two radii from obj), or None."""
    ax, ay = obj
    mx, my = (obj[0] + nxt[0]) / 2, (obj[1] + nxt[1]) / 2
    r2 = math.hypot(nxt[0] - obj[0], nxt[1] - obj[1]) / 2
    d = 2 * RADIUS
    if r2 * 2 < d or r2 == 0:
        return None
    # intersection of |G-A| = d with |G-M| = r2 (|A-M| = r2)
    a = d * d / (2 * r2)
    h = math.sqrt(max(d * d - a * a, 0.0))
    ux, uy = (mx - ax) / r2, (my - ay) / r2
    best = None
    for sgn in (1, -1):
        gx = ax + a * ux - sgn * h * uy
        gy = ay + a * uy + sgn * h * ux
        # the cue ball must come at obj from the far side of the ghost position
        vx, vy = gx - cue[0], gy - cue[1]
        nx, ny = ax - gx, ay - gy
        lv = math.hypot(vx, vy)
        if lv == 0:
            continue
        cosang = (vx * nx + vy * ny) / (lv * d)
        if cosang > 0.25 and (best is None or cosang > best[0]):
            best = (cosang, (gx, gy))
    return best[1] if best else None


def to_screen(s, b):
    x0, x1, y0, y1 = s.rect
    return [x0 + int((b[0] + rules.HALF_X) * (x1 - x0) / (2 * rules.HALF_X)),
            y0 + int((b[1] + rules.HALF_Y) * (y1 - y0) / (2 * rules.HALF_Y))]


def candidates(rng, s, balls, cue, objects, finish, program):
    """(aim pixel, force level) of shots worth trying: for a plain four-ball point the
    stun shot from one red on to the other and shots near a red; for a point after three
    cushions, shots anywhere with force."""
    near = []
    cue_b = balls[cue]
    for a in objects:
        for b in objects:
            if a != b:
                g = ghost(cue_b, balls[a], balls[b])
                if g:
                    near.append(to_screen(s, g))
        px = to_screen(s, balls[a])
        near.append([px[0] + rng.randint(-12, 12), px[1] + rng.randint(-12, 12)])
    rng.shuffle(near)
    x0, x1, y0, y1 = s.rect
    if finish or program == "dorva":
        wild = [[rng.randint(x0, x1), rng.randint(y0, y1)] for _ in range(40)]
        return [(p, rng.choice(LEVELS)) for p in near[:2] + wild]
    return [(p, rng.choice(LEVELS_FOUR_BALL)) for p in near]


def aimed_turn(s, rng, target, level, masse_ok):
    """A turn that leaves the aiming cursor on target with the force at level."""
    if rng.random() < 0.1:
        s.noise()
    if rng.random() < 0.3:
        tn.random_moves(s, rng, 1, 6)
    s.aim_to(target)
    if rng.random() < 0.5 or s.px != level:
        s.command("force")
        s.force_to(level)
    if rng.random() < 0.15:
        s.command("spin")
        tn.random_moves(s, rng, 1, 3, fine_share=0.5)
    if masse_ok and rng.random() < 0.05:
        s.command("masse")
        tn.control_moves(s, rng, "masse")
    return s.shoot()


# ---------------------------------------------------------------------- the two-player games

def win_key(rng, steps, events, program):
    """A key for the win display: any key, pressed once the balls are at rest and the
    rising tones are over (a step takes dt, and 8 ms more when it clicks)."""
    dt = [e for e in events if e.get("ev") == "display"][0]["dt"]
    dt += rules.STEP_EXTRA_MS[program]
    key = rng.choice(["Space", "Esc", "Tab", "r", "Left", "d", "Enter", "5"])
    roll = steps * (dt + 8) + 2000
    return "!%s@%d" % (key, roll + rng.randint(0, 4000))


class Since:
    """The keys since the last match start, and the controls as they stood then: a new
    match plays on from the opening whatever came before it, so the program needs only
    the handicaps, keys that bring the aiming cursor and the force gauge where they were,
    and the keys since, to play a candidate shot the way the whole script would."""

    def __init__(self, s):
        self.line = len(s.lines)
        self.tok = len(s.cur)
        self.cursor = list(s.cursor)
        self.px, self.fx = s.px, s.fx

    def text(self, s):
        sync = Script(None, s.program, s.adapter)
        sync.rng = random.Random(0)
        sync.aim_to(self.cursor)
        if self.fx != 12000:
            sync.command("force")
            sync.force_to(self.px)
            sync.command("aim")
        lines = s.lines[self.line:] + [" ".join(s.cur)]
        if self.line < len(s.lines):
            lines[0] = " ".join(lines[0].split("#")[0].split()[self.tok:])
        else:
            lines[0] = " ".join(s.cur[self.tok:])
        return "\n".join([s.lines[0], " ".join(sync.cur)] + lines) + "\n"


def match(program, seed, shots, adapter, build):
    rng = random.Random("%s-%d-guided" % (program, seed))
    run = Runner(build, program, adapter)
    try:
        s = Script(rng, program, adapter)
        nums = tn.handicaps(s, rng, small=0.6)
        state = start_match(program, nums)
        balls = [list(b) for b in rules.OPENING[program]]
        since = Since(s)
        reset_share = rng.choice([0.0, 0.03, 0.08])
        objects_of = {"qorin3": lambda p: [2, 3], "dorva": lambda p: [2, 1 - p]}[program]
        while s.shots < shots:
            if rng.random() < reset_share and s.shots > 0:
                s.command("reset")
                since = Since(s)
                state = start_match(program, nums)
                balls = [list(b) for b in rules.OPENING[program]]
            p = state["order"]
            s.masse_ok = nums[p] >= rules.MASSE_FROM
            finish = state["finish"][p] == 1
            tries = TRIES[program][1 if finish else 0]
            if run.runs >= BUDGET:
                tries = 1
            if rng.random() < 0.15:
                trial = s.copy()
                comment = tn.blind_turn(trial, rng)
                cands = [(trial, comment)]
            else:
                cands = []
                for target, level in candidates(rng, s, balls, p, objects_of(p), finish,
                                                program)[:tries]:
                    trial = s.copy()
                    cands.append((trial, aimed_turn(trial, rng, target, level, s.masse_ok)))
            best = None
            for trial, comment in cands:
                events = run.run(since.text(trial) + tn.WIN_KEY + "\n")
                after = match_after(events, program)
                if after is None:
                    continue
                before = state["score"][p]
                delta = after["score"][p] - before
                good = after["win"] if finish else delta < 0
                rank = (0 if good else 1, delta)
                if best is None or rank < best[0]:
                    best = (rank, trial, comment, after, events)
                if good:
                    break
            if best is None:
                break  # the program gave no judgement: the soak will say why
            _, s, comment, after, events = best
            if after["win"]:
                s.tok(win_key(rng, after["steps"], events, program))
            elif rng.random() < 0.2:
                s.tok(tn.WIN_KEY)
            s.newline(comment)
            balls = balls_after(events, program)
            state = after
            if after["win"]:
                since = Since(s)
                state = start_match(program, nums)
                balls = [list(b) for b in rules.OPENING[program]]
        tn.finish(s, rng)
        header = ("program=%s seed=%d adapter=%s mode=guided shots=%d num=%d,%d resets=%d"
                  % (program, seed, adapter, s.shots, nums[0], nums[1], s.resets))
        return s.render(header)
    finally:
        run.close()


# ---------------------------------------------------------------------- the practice table

def practice(seed, shots, adapter, build):
    rng = random.Random("vuzuvivi-%d-guided" % seed)
    run = Runner(build, "vuzuvivi", adapter)
    try:
        s = Script(rng, "vuzuvivi", adapter)
        balls = [list(b) for b in rules.OPENING["vuzuvivi"]]
        while s.shots < shots:
            if rng.random() < 0.35:
                tn.setting_session(s, rng, [to_screen_mapped(s, b) for b in balls])
                if s.mode == "shoot":
                    s.newline(s.count_shot())
                    balls = balls_after(run.run(s.render("")), "vuzuvivi")
                    continue
                balls = balls_after(run.run(s.render("") + "\n"), "vuzuvivi")
            if s.mode != "aim":
                s.command("aim")
            target = to_screen_mapped(s, balls[rng.choice([1, 2, 3])])
            target = [target[0] + rng.randint(-10, 10), target[1] + rng.randint(-10, 10)]
            comment = aimed_turn(s, rng, target, rng.choice([100, 150, 200, 250, 310]), True)
            s.newline(comment)
            balls = balls_after(run.run(s.render("")), "vuzuvivi")
        tn.finish(s, rng)
        header = "program=vuzuvivi seed=%d adapter=%s mode=guided shots=%d settings=%d" % (
            seed, adapter, s.shots, s.settings)
        return s.render(header)
    finally:
        run.close()


def to_screen_mapped(s, b):
    """The screen pixel where a ball at table position b is drawn (integer mapping)."""
    x0, x1, y0, y1 = s.rect
    return [x0 + (b[0] + rules.HALF_X) * (x1 - x0) // (2 * rules.HALF_X),
            y0 + (b[1] + rules.HALF_Y) * (y1 - y0) // (2 * rules.HALF_Y)]


def guided(program, seed, shots, adapter, build):
    if program == "vuzuvivi":
        return practice(seed, shots, adapter, build)
    return match(program, seed, shots, adapter, build)
