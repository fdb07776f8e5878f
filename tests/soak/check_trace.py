#!/usr/bin/env python3
"""Checks one headless run from its trace (written with --trace-steps) and its exit status.

usage: check_trace.py TRACE [--status N] [--script KEYS] [--program P]

What must hold:
- the program ended with status 0 and the trace closes with its "end" event;
- every shot ends: its "launch", then steps numbered 1, 2, ... (each contact and cushion
  event in the step being made) and a "rest" after as many steps, at least 30, with every
  ball stopped in the last one (but a ball struck in that step by a ball moved after it,
  which the loop had already found at rest); in the two-player games then "judged" and
  "panel" (no panel when the keys ran out in the win display, which waits after the
  verdict); the shot counter "n" counts every shot;
- no ball centre ever leaves the playing area, |x| <= 468800 and |y| <= 208000 (a ball
  set by hand on the far edge line stands one unit beyond it and may stay there); each
  ball's image is left where the ball stood in a drawing step (an even one), or where it
  was drawn before the shot;
- each shot starts where the last one stopped, or where the ball setting left the balls,
  or where a take-back (F4, practice table) put them back: where they stood before the
  last shot not yet taken back; or from the opening of a new match (R, or after a win),
  with the match state the last judgement left;
- two-player games: the score of the shooter changes only by an amount the rules allow,
  and exactly by the amount re-derived from the shot's contact and cushion events
  (rules.py); the turn passes or stays, the match is won, the finish phase is entered
  (with its tone) and the panel shows what the rules say; the win plays its tones; a
  massé only from handicap 200; the handicaps in range;
- practice table: no score; every ball the setting mode fixed lies on a pixel of the
  cloth mapped to the table, within the limits the placement allows;
- with --script, what the generator wrote the keys must give: in the "# soak:" line the
  handicaps, the shots, the new matches by R and the ball setting sessions, and after
  each shot ("# shot N: aim X Y force F masse M") its aim point, force and massé flag.

Prints one line per finding and exits with 1 if there is any.
"""

import argparse
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import numpy as np  # noqa: E402

import rules  # noqa: E402
from trace_read import Roll, dumps, parse  # noqa: E402

# A roll this long (virtual ms) may swallow a key the script meant for later, so the
# counts of the script are then only upper bounds.
LONG_ROLL_MS = 300000
FORCED_END_STEPS = 65536 + 30
MAX_FINDINGS = 20


class Finding(Exception):
    pass


SHOT_NOTE = re.compile(r"# shot (\d+): aim (\d+) (\d+) force (\d+) masse ([01?])")


def read_header(script_path):
    """The generator's expectations: the "# soak: key=value ..." line of a key script, and
    under "shot_settings" the aim, force and massé flag of each shot, from the comments
    "# shot N: aim X Y force F masse M" (M '?' when not known)."""
    out = {}
    notes = {}
    with open(script_path) as f:
        for line in f:
            if line.startswith("# soak:"):
                for item in line[len("# soak:"):].split():
                    key, _, value = item.partition("=")
                    out[key] = value
            m = SHOT_NOTE.search(line)
            if m:
                n, x, y, fx, masse = m.groups()
                notes[int(n)] = (int(x), int(y), int(fx), None if masse == "?" else int(masse))
    if notes:
        out["shot_settings"] = notes
    return out


def tones_from(events, k):
    """The (hz, ms) of the tone events from events[k] on, and the index after them."""
    tones = []
    while k < len(events) and events[k].get("ev") == "tone":
        tones.append((events[k].get("hz"), events[k].get("ms")))
        k += 1
    return tones, k


# A cushion event as the rules read it (they ask for no step)
CUSHIONS = {(ball, corner): {"ev": "cushion", "ball": ball, "corner": bool(corner)}
            for ball in range(8) for corner in (0, 1)}


class Drawn:
    """Where each ball's image may stand: the places it was drawn at in the drawing steps
    of the shot so far, or before the shot."""

    def __init__(self, before, nballs):
        self.places = [set(d) for d in before] + [set() for _ in range(nballs)]
        self.rows = []  # arrays of drawing steps: [step, ball, x or y ...]

    def add(self, i, x, y):
        self.places[i].add((x, y))

    def add_rows(self, rows):
        self.rows.append(rows)

    def has(self, i, x, y):
        if (x, y) in self.places[i]:
            return True
        return any(i < r.shape[1] and ((r[:, i, 0] == x) & (r[:, i, 1] == y)).any()
                   for r in self.rows)


class Checker:
    def __init__(self, program=None, expect=None):
        self.program = program
        self.expect = expect or {}
        self.findings = []
        self.stats = {"shots": 0, "steps": 0, "wins": 0, "finish": 0, "resets": 0,
                      "settings": 0, "long_rolls": 0, "points": 0, "left_moving": 0}
        self.geo = None
        self.where = "start"

    def fail(self, msg):
        self.findings.append("%s: %s" % (self.where, msg))
        if len(self.findings) >= MAX_FINDINGS:
            raise Finding("too many findings")

    def need(self, cond, msg):
        if not cond:
            self.fail(msg)
        return cond

    # ------------------------------------------------------------------ the run

    def run(self, events, status):
        self.need(status == 0, "exit status %r" % status)
        if not events:
            self.fail("empty trace")
            return
        self.need(events[-1].get("ev") == "end", "the trace does not close with its end event")
        end = [e for e in events if e.get("ev") == "end"]
        self.need(len(end) == 1, "%d end events" % len(end))
        if end:
            self.need(end[0].get("status") == 0, "end event with status %r" % end[0].get("status"))
        disp = [e for e in events if e.get("ev") == "display"]
        if not self.need(len(disp) == 1 and events[0].get("ev") == "display",
                         "the trace does not start with one display event"):
            return
        self.geo = disp[0]
        prog = self.geo.get("prog")
        if self.program is None:
            self.program = prog
        self.need(prog == self.program, "display of %r, not %r" % (prog, self.program))
        if self.program not in rules.BALLS:
            self.fail("unknown program %r" % self.program)
            return
        self.nballs = rules.BALLS[self.program]
        self.two = self.program != "vuzuvivi"
        self.dt = self.geo["dt"] + rules.STEP_EXTRA_MS[self.program]
        if not self.two:
            g = self.geo
            self.grid_x = rules.placement_grid(g["recx"], g["recxf"], rules.HALF_X)
            self.grid_y = rules.placement_grid(g["recy"], g["recyf"], rules.HALF_Y)
        try:
            self.walk(events[1:-1] if events[-1].get("ev") == "end" else events[1:])
        except Finding:
            return
        self.counts()

    def walk(self, events):
        self.balls = [list(b) for b in rules.OPENING[self.program]]
        # where each ball's image may stand: the places it can have been drawn at last
        self.drawn = [{tuple(b)} for b in self.balls]
        self.match = None  # score, finish flags, order; None before the first shot
        self.num = None
        self.last_win = False
        self.since_start = 0  # shots since the last match start
        self.taken = []  # practice table: (n, balls, drawn) before each shot, for F4
        k = 0
        n = len(events)
        while k < n:
            ev = events[k]
            kind = ev.get("ev")
            if kind == "shot":
                k = self.shot(events, k)
            elif kind == "setting":
                self.where = "setting after shot %d" % self.stats["shots"]
                self.setting(ev)
                k += 1
            elif kind == "takeback":
                self.where = "take-back after shot %d" % self.stats["shots"]
                self.takeback(ev)
                k += 1
            elif kind in ("launch", "step", "contact", "cushion", "rest", "judged", "panel",
                          "tone", "display", "end", "roll"):
                self.where = "after shot %d" % self.stats["shots"]
                for e in ev.events() if isinstance(ev, Roll) else [ev]:
                    self.fail("%s event outside a shot: %s" % (e["ev"], json.dumps(e)[:200]))
                k += 1
            else:
                k += 1  # an event kind this checker does not know: not its business

    # ------------------------------------------------------------------ one shot

    def shot(self, events, k):
        shot = events[k]
        self.stats["shots"] += 1
        count = self.stats["shots"]
        self.where = "shot %d" % count
        self.need(shot.get("n") == count, "shot counter n = %r, the %d. shot of the run"
                  % (shot.get("n"), count))
        self.shot_settings(shot)
        if self.two:
            self.match_before(shot)
        else:
            self.need(shot.get("cue") == 0, "practice cue ball %r" % shot.get("cue"))
            self.need(not {"num", "score", "order"} & set(shot), "a score on the practice table")
            self.need(shot.get("balls") == self.balls,
                      "balls %s, not where they were left %s" % (shot.get("balls"), self.balls))
        start = [list(b) for b in shot.get("balls", self.balls)]
        if not self.two:
            self.taken.append((shot.get("n"), start, [set(d) for d in self.drawn]))
        k += 1
        if not (k < len(events) and events[k].get("ev") == "launch"):
            self.fail("no launch event after the shot")
            return k
        k += 1
        inside = []  # contact and cushion events, in order
        steps = 0
        last = None
        limit_x = [max(rules.HALF_X, abs(b[0])) for b in start]
        limit_y = [max(rules.HALF_Y, abs(b[1])) for b in start]
        rest = None
        drawn = Drawn(self.drawn, self.nballs)
        tones = []  # the tones since the last other event of the roll
        before = None  # that event
        while k < len(events):
            ev = events[k]
            kind = ev.get("ev")
            if kind == "tone":
                tones.append((ev.get("hz"), ev.get("ms")))
                k += 1
                continue
            self.clicks(before, tones)
            tones, before = [], ev
            if isinstance(ev, Roll):
                if self.plain_roll(ev, steps, limit_x, limit_y):
                    steps += len(ev.t)
                    drawn.add_rows(ev.b[ev.t % 2 == 0])
                    if len(ev.t):
                        last = ev.step(len(ev.t) - 1)
                    if self.two:
                        inside.extend(CUSHIONS[ball, corner] for ball, corner in
                                      ev.cushions[:, :2].tolist())
                    before = ev.last()
                else:  # event by event, to say what is wrong where
                    for e in ev.events():
                        if e["ev"] == "step":
                            steps = self.one_step(e, steps, limit_x, limit_y, drawn)
                            last = e
                        else:
                            steps = self.inside(e, steps, inside)
                    before = e
            elif kind == "step":
                steps = self.one_step(ev, steps, limit_x, limit_y, drawn)
                last = ev
            elif kind in ("contact", "cushion"):
                steps = self.inside(ev, steps, inside)
            elif kind == "rest":
                rest = ev
                k += 1
                break
            elif kind in ("shot", "setting", "judged", "panel", "end", "launch"):
                break
            k += 1
        if rest is None:
            self.fail("the shot never comes to rest (%d steps traced)" % steps)
            return k
        self.stats["steps"] += steps
        struck = {e["j"] for e in inside if e["ev"] == "contact" and e.get("t") == steps
                  and e["i"] > e["j"]}
        self.rest(rest, steps, last, limit_x, limit_y, struck)
        for i, b in enumerate(rest.get("b", [])[:self.nballs]):
            self.need(len(b) == 4 and drawn.has(i, b[2], b[3]),
                      "ball %d drawn at %s, where it never stood in a drawing step"
                      % (i, b[2:]))
        if rest.get("steps", 0) * self.dt >= LONG_ROLL_MS:
            self.stats["long_rolls"] += 1
        self.balls = [[b[0], b[1]] for b in rest.get("b", [])]
        self.drawn = [{(b[2], b[3])} for b in rest.get("b", []) if len(b) == 4]
        if self.two:
            k = self.judgement(events, k, shot, inside)
        return k

    def clicks(self, before, tones):
        """The only tones of a roll are the click of a hard contact, right after it:
        200, 170, 140 and 110 Hz, 2 ms each."""
        if not tones:
            return
        if before is not None and before.get("ev") == "contact" and before.get("approach"):
            self.need(tones == rules.CLICK, "contact at step %r clicks %s" % (before.get("t"),
                                                                              tones))
        else:
            self.fail("tones %s in the roll after %s" % (tones, json.dumps(before)[:120]))

    def shot_settings(self, shot):
        g = self.geo
        self.need(g["recx"] <= shot.get("cx", -1) <= g["recxf"]
                  and g["recy"] <= shot.get("cy", -1) <= g["recyf"],
                  "aim point (%r, %r) off the playing area" % (shot.get("cx"), shot.get("cy")))
        fx = shot.get("fx")
        self.need(fx == 12000 or (isinstance(fx, int) and fx % 800 == 0 and 800 <= fx <= 25600),
                  "force %r is no gauge level" % fx)
        self.need(shot.get("macci") in (0, 1), "massé flag %r" % shot.get("macci"))
        want = self.expect.get("shot_settings", {}).get(shot.get("n"))
        if want and self.stats["long_rolls"] == 0:
            got = (shot.get("cx"), shot.get("cy"), shot.get("fx"), shot.get("macci"))
            if want[3] is None:
                got = got[:3] + (None,)
            self.need(got == want, "aim, force and massé %s; the keys give %s" % (got, want))

    def plain_roll(self, roll, steps, limit_x, limit_y):
        """Whether a roll goes on from step `steps` one step after the other, every ball
        inside its limits, every cushion event in the step being made and of a ball
        there is: then nothing in it is to be reported."""
        n = len(roll.t)
        c = roll.cushions
        return (roll.b.shape[1] == self.nballs
                and np.array_equal(roll.t, np.arange(steps + 1, steps + n + 1))
                and np.array_equal(c[:, 2], steps + 1 + roll.before)
                and not ((c[:, 0] < 0) | (c[:, 0] >= self.nballs)).any()
                and not (np.abs(roll.b[:, :, 0]) > np.array(limit_x)).any()
                and not (np.abs(roll.b[:, :, 1]) > np.array(limit_y)).any())

    def inside(self, ev, steps, inside):
        """A contact or cushion event: in the step being made."""
        self.need(ev.get("t") == steps + 1, "%s at step %r during step %d"
                  % (ev.get("ev"), ev.get("t"), steps + 1))
        self.contact_fields(ev)
        inside.append(ev)
        return steps

    def one_step(self, ev, steps, limit_x, limit_y, drawn):
        """A step event on its own: the step count after it."""
        steps += 1
        if ev.get("t") != steps:
            self.fail("step %r where step %d was due" % (ev.get("t"), steps))
            steps = ev.get("t", steps)
        self.step(ev, limit_x, limit_y)
        if steps % 2 == 0:  # a drawing step: a moving ball is drawn where it is
            for i, b in enumerate(ev.get("b", [])[:self.nballs]):
                drawn.add(i, b[0], b[1])
        return steps

    def step(self, ev, limit_x, limit_y):
        b = ev.get("b", [])
        if not self.need(len(b) == self.nballs, "step %r with %d balls" % (ev.get("t"), len(b))):
            return
        for i, ball in enumerate(b):
            x, y = ball[0], ball[1]
            if abs(x) > limit_x[i] or abs(y) > limit_y[i]:
                self.fail("step %r: ball %d at (%d, %d), off the playing area"
                          % (ev.get("t"), i, x, y))

    def contact_fields(self, ev):
        if ev["ev"] == "contact":
            i, j = ev.get("i"), ev.get("j")
            self.need(i in range(self.nballs) and j in range(self.nballs) and i != j,
                      "contact of balls %r and %r" % (i, j))
        else:
            self.need(ev.get("ball") in range(self.nballs) and ev.get("corner") in (True, False),
                      "cushion event %s" % json.dumps(ev))

    def rest(self, rest, steps, last, limit_x, limit_y, struck):
        """The rest: after the last step, every ball stopped. A ball struck in the last
        step by a ball moved after it keeps the velocity it was given: it had already
        been found at rest in that step, and the shot ends with the step."""
        b = rest.get("b", [])
        if not self.need(len(b) == self.nballs, "rest with %d balls" % len(b)):
            return
        self.need(rest.get("steps") == steps, "rest after %r steps, %d traced"
                  % (rest.get("steps"), steps))
        self.need(steps >= 30, "rest after %d steps, fewer than 30" % steps)
        for i, ball in enumerate(b):
            if abs(ball[0]) > limit_x[i] or abs(ball[1]) > limit_y[i]:
                self.fail("ball %d rests at (%d, %d), off the playing area"
                          % (i, ball[0], ball[1]))
        if last is None:
            return
        for i, (rb, sb) in enumerate(zip(b, last["b"])):
            self.need(rb[:2] == sb[:2], "ball %d rests at %s, last step has %s"
                      % (i, rb[:2], sb[:2]))
            if steps != FORCED_END_STEPS and (sb[2] or sb[3]):
                if i in struck:
                    self.stats["left_moving"] += 1
                else:
                    self.fail("ball %d still moves (%d, %d) at rest" % (i, sb[2], sb[3]))

    # ------------------------------------------------------------------ two-player match

    def start_state(self):
        score = [rules.starting_score(self.program, v) for v in self.num]
        return {"score": score, "finish": [0, 0], "order": 0}

    def match_before(self, shot):
        field = rules.FINISH_FIELD[self.program]
        num = shot.get("num")
        lo, hi = rules.HANDICAPS[self.program]
        if self.num is None:
            if not self.need(isinstance(num, list) and len(num) == 2
                             and all(lo <= v <= hi for v in num),
                             "handicaps %r out of range" % (num,)):
                num = [lo, lo]
            self.num = num
            self.match = self.start_state()
        self.need(num == self.num, "handicaps %r changed from %r" % (num, self.num))
        seen = {"score": shot.get("score"), "finish": shot.get(field), "order": shot.get("order")}
        opening = [list(b) for b in rules.OPENING[self.program]]
        fresh = seen == self.start_state() and shot.get("balls") == opening
        going_on = seen == self.match and shot.get("balls") == self.balls
        if self.last_win:
            self.need(fresh, "after the win no new match: %s, balls %s"
                      % (seen, shot.get("balls")))
            self.since_start = 0
        elif not going_on:
            if fresh and self.since_start > 0:
                self.stats["resets"] += 1
                self.since_start = 0
            else:
                self.fail("shot starts from %s, balls %s; the last shot left %s, balls %s"
                          % (seen, shot.get("balls"), self.match, self.balls))
        self.match = seen if (fresh or not going_on) else self.match
        if fresh and not going_on:
            self.balls = opening
            self.drawn = [{tuple(b)} for b in opening]
        self.last_win = False
        self.since_start += 1
        self.need(shot.get("cue") == self.match["order"], "cue ball %r for player %r"
                  % (shot.get("cue"), self.match["order"] + 1))
        if shot.get("macci") == 1:
            self.need(self.num[self.match["order"]] >= rules.MASSE_FROM,
                      "a massé for player %d with handicap %d"
                      % (self.match["order"] + 1, self.num[self.match["order"]]))

    def judgement(self, events, k, shot, inside):
        prog = self.program
        m = self.match
        p = m["order"]
        tones, k = tones_from(events, k)
        if not (k < len(events) and events[k].get("ev") == "judged"):
            self.fail("no judged event after the rest")
            return k
        judged = events[k]
        k += 1
        delta, cushions = rules.verdict(prog, inside, p)
        score = list(m["score"])
        score[p] += delta
        keeps, wins = rules.outcome(prog, delta, cushions, m["finish"][p] == 1)
        order = p if keeps or wins else 1 - p
        got = judged.get("score", [None, None])
        got_delta = (got[p] - m["score"][p]) if isinstance(got[p], int) else None
        self.need(got_delta in rules.ALLOWED_DELTAS[prog],
                  "player %d's score moved by %r, which the rules never allow"
                  % (p + 1, got_delta))
        self.need(got[1 - p] == m["score"][1 - p], "the other player's score moved: %r to %r"
                  % (m["score"][1 - p], got[1 - p]))
        self.need(got == score, "score %r, the shot's contacts and cushions give %r (%+d%s)"
                  % (got, score, delta, "" if cushions is None else
                     ", point after %d cushions" % cushions))
        self.need(judged.get("order") == order, "player %r to shoot, the rules give player %d"
                  % (judged.get("order", -1) + 1, order + 1))
        self.need(judged.get("win") == (1 if wins else 0), "win %r, the rules give %d"
                  % (judged.get("win"), 1 if wins else 0))
        want = rules.win_tones(prog) if wins else []
        self.need(tones == want, "tones after the rest %s, the rules give %s"
                  % (tones[:4], want[:4]))
        if delta < 0:
            self.stats["points"] += 1
        if wins:
            self.stats["wins"] += 1
        # the panel: the finish phase begins with the first score at or below 0
        finish = list(m["finish"])
        beeps = []
        for q in range(2):
            if score[q] <= 0 and finish[q] == 0:
                finish[q] = 1
                beeps.append(rules.BEEP)
                self.stats["finish"] += 1
        tones, k = tones_from(events, k)
        if wins and all(e.get("ev") == "match" for e in events[k:]) and not tones:
            # The keys ran out in the win display, which waits for one after the verdict:
            # the run ends there (with the match's event).
            self.match = {"score": score, "finish": finish, "order": order}
            self.last_win = wins
            return k
        if not (k < len(events) and events[k].get("ev") == "panel"):
            self.fail("no panel event after the judgement")
            return k
        panel = events[k]
        k += 1
        self.need(tones == beeps, "tones before the panel %s, the finish phase gives %s"
                  % (tones, beeps))
        field = rules.FINISH_FIELD[prog]
        self.need(panel.get("score") == score, "panel score %r, not %r"
                  % (panel.get("score"), score))
        self.need(panel.get(field) == finish, "panel %s %r, not %r"
                  % (field, panel.get(field), finish))
        text = rules.panel_text(prog, score, finish)
        self.need(panel.get("text") == text, "panel text %r, not %r" % (panel.get("text"), text))
        self.match = {"score": score, "finish": finish, "order": order}
        self.last_win = wins
        return k

    # ------------------------------------------------------------------ practice table

    def setting(self, ev):
        self.stats["settings"] += 1
        if self.two:
            self.fail("a ball setting event in a two-player game")
            return
        b = ev.get("b", [])
        if not self.need(len(b) == self.nballs, "setting with %d balls" % len(b)):
            return
        for i, (now, before) in enumerate(zip(b, self.balls)):
            if now == before:
                continue  # not fixed in this setting
            self.need(now[0] in self.grid_x and now[1] in self.grid_y,
                      "ball %d set to (%d, %d), no pixel of the cloth maps there"
                      % (i, now[0], now[1]))
        # a ball fixed by the setting is drawn where it now stands; one not fixed is
        # where it was (a fixed one may land where it stood, so then either)
        for i, (now, before) in enumerate(zip(b, self.balls)):
            self.drawn[i] = self.drawn[i] | {tuple(now)} if now == before else {tuple(now)}
        self.balls = [list(x) for x in b]

    def takeback(self, ev):
        """F4: the balls back where they stood before the last shot not yet taken back,
        drawn there."""
        if self.two or not self.taken:
            self.fail("a take-back %s" % ("in a two-player game" if self.two
                                          else "with no shot to take back"))
            return
        n, balls, drawn = self.taken.pop()
        self.need(ev.get("n") == n, "take-back of shot %r, the last one is %r" % (ev.get("n"), n))
        self.need(ev.get("b") == balls,
                  "take-back to %s, the balls stood at %s" % (ev.get("b"), balls))
        self.balls = [list(b) for b in balls]
        self.drawn = drawn

    # ------------------------------------------------------------------ the script's counts

    def counts(self):
        e = self.expect
        if not e:
            return
        self.where = "counts"
        exact = self.stats["long_rolls"] == 0
        if "shots" in e:
            want = int(e["shots"])
            got = self.stats["shots"]
            self.need(got == want if exact else got <= want,
                      "%d shots in the trace, the script has %d" % (got, want))
        if "num" in e and self.two:
            want = [int(v) for v in e["num"].split(",")]
            self.need(self.num in (None, want), "handicaps %r, the script typed %r"
                      % (self.num, want))
        if "resets" in e and self.two:
            want = int(e["resets"])
            got = self.stats["resets"]
            # an R right after a win finds the new match already there
            self.need(want - self.stats["wins"] <= got <= want,
                      "%d new matches by R in the trace, the script has %d (%d wins)"
                      % (got, want, self.stats["wins"]))
        if "settings" in e and not self.two:
            want = int(e["settings"])
            got = self.stats["settings"]
            self.need(got == want if exact else got <= want,
                      "%d ball settings in the trace, the script has %d" % (got, want))


def load(path):
    """The events of a trace file: dicts, and a Roll for each run of steps and cushions."""
    with open(path, "rb") as f:
        return parse(f.read())


def check(path, status=0, program=None, expect=None):
    """(findings, stats) of one run."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return ["trace: %s" % e], Checker().stats
    return check_text(data, status, program, expect)


def check_text(data, status=0, program=None, expect=None):
    """(findings, stats) of one run's trace, given as its bytes."""
    try:
        events = parse(data)
    except ValueError as e:
        return ["trace: %s" % e], Checker().stats
    return check_parsed(events, status, program, expect)


def check_events(events, status=0, program=None, expect=None):
    """(findings, stats) of one run's events, given as dicts: they are read back from
    the text the programs would have written for them, as a trace file is."""
    return check_text(dumps(events), status, program, expect)


def check_parsed(events, status=0, program=None, expect=None):
    c = Checker(program, expect)
    try:
        c.run(events, status)
    except (KeyError, TypeError, IndexError, AttributeError) as e:
        c.findings.append("%s: an event this check cannot read (%r)" % (c.where, e))
    return c.findings, c.stats


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("trace")
    ap.add_argument("--status", type=int, default=0, help="the program's exit status")
    ap.add_argument("--script", help="the key script, for the counts of its '# soak:' line")
    ap.add_argument("--program", help="the program (default: as the display event says)")
    ap.add_argument("--stats", action="store_true", help="print the figures of the run")
    args = ap.parse_args()
    expect = read_header(args.script) if args.script else None
    findings, stats = check(args.trace, args.status, args.program, expect)
    for f in findings:
        print("FINDING:", f)
    if args.stats:
        print(json.dumps(stats, sort_keys=True))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
