"""Reads a trace quickly. Nearly all of a step trace is "step" lines and "cushion" lines
(a ball lying against a cushion touches it at every step). Lines of the plain forms
    {"b":[[x,y,dx,dy,spn,rlx,rly],...],"ev":"step","t":N}
    {"ball":B,"corner":false,"ev":"cushion","t":N}   (or "corner":true)
are read all at once into arrays, and each run of them between two other events becomes
one Roll. Every other line, and a step or cushion line of any other form, is read as
JSON on its own, so that such a line is judged as the event it is.
"""

import itertools
import json
import warnings

import numpy as np

FIELDS = 7  # a ball in a step: x, y, dx, dy, spn, rlx, rly
DIGITS = b"0123456789-"
# every byte but the digits and the minus sign becomes a space
TO_SPACES = bytes(c if c in DIGITS else 32 for c in range(256))

# Line kinds, known from the line with its digits and minus signs taken out.
OTHER, CUSHION, CORNER, STEP = 0, 1, 2, 3  # STEP + n: a step of n balls
KINDS = {b'{"ball":,"corner":false,"ev":"cushion","t":}': CUSHION,
         b'{"ball":,"corner":true,"ev":"cushion","t":}': CORNER}
for _n in range(1, 9):
    KINDS[b'{"b":[' + b",".join([b"[" + b"," * (FIELDS - 1) + b"]"] * _n)
          + b'],"ev":"step","t":}'] = STEP + _n


POWERS = 10 ** np.arange(1, 19, dtype=np.int64)


def numbers(lines):
    """The integers of lines of a plain form, in order, or None where one is not written
    as JSON writes an integer: then some character is not part of the number read (a
    lone or misplaced minus sign, a leading zero, a minus sign before 0)."""
    text = b" " + b" ".join(lines).translate(TO_SPACES) + b" "
    if b"- " in text or b"--" in text:  # a minus sign with no digit after it
        return None
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # text not read to its end: seen by the count
        try:
            a = np.fromstring(text, dtype=np.int64, sep=" ")
        except ValueError:  # what later numpy does with text it cannot read to its end
            return None
    if a.size and np.abs(a).max() >= 1 << 40:  # far beyond any 32-bit value
        return None
    # every digit and minus sign is one of the numbers as JSON writes them
    chars = int(np.searchsorted(POWERS, np.abs(a), side="right").sum()) + a.size + int(
        (a < 0).sum())
    return a if chars == len(text) - text.count(b" ") else None


def table(lines, width):
    """The numbers of lines with width numbers each, a row a line, or None."""
    a = numbers(lines)
    if a is None or a.size != len(lines) * width:
        return None
    return a.reshape(len(lines), width)


class Roll:
    """Consecutive step and cushion events of a roll.
    steps: a row per step, [t, ball, field] as b[k, i, f] and t[k];
    cushions: a row per cushion, [ball, corner, t], and before[c], the number of this
    roll's steps that come before cushion c; kinds: the kind of each line, in order."""

    def __init__(self, n, steps, cushions, before, kinds):
        self.b = steps[:, :-1].reshape(len(steps), n, FIELDS)
        self.t = steps[:, -1]
        self.cushions = cushions
        self.before = before
        self.kinds = kinds

    def get(self, key, default=None):
        """Read as an event where only its kind is asked for."""
        return "roll" if key == "ev" else default

    def step(self, k):
        return {"b": self.b[k].tolist(), "ev": "step", "t": int(self.t[k])}

    def cushion(self, c):
        ball, corner, t = self.cushions[c].tolist()
        return {"ball": ball, "corner": bool(corner), "ev": "cushion", "t": t}

    def events(self):
        """Its events as dicts, in order."""
        out, k, c = [], 0, 0
        for kind in self.kinds:
            if kind >= STEP:
                out.append(self.step(k))
                k += 1
            else:
                out.append(self.cushion(c))
                c += 1
        return out

    def last(self):
        """Its last event, as a dict."""
        if self.kinds[-1] >= STEP:
            return self.step(len(self.t) - 1)
        return self.cushion(len(self.cushions) - 1)


def parse(data):
    """The events of a trace (bytes): dicts, and a Roll for each run of plain step and
    cushion lines. A line that is not JSON raises ValueError, as json.loads does."""
    lines = data.split(b"\n")
    kinds = np.array([KINDS.get(s, OTHER) for s in data.translate(None, DIGITS).split(b"\n")],
                     dtype=np.int64)
    # steps of the one ball count the fast way (any other count: line by line)
    counts = np.bincount(kinds[kinds >= STEP]) if (kinds >= STEP).any() else None
    n = int(np.argmax(counts)) - STEP if counts is not None else 0
    is_step = kinds == STEP + n
    is_cushion = (kinds == CUSHION) | (kinds == CORNER)
    steps = table(list(itertools.compress(lines, is_step)), n * FIELDS + 1)
    cushions = table(list(itertools.compress(lines, is_cushion)), 2)
    if steps is None:
        kinds[is_step] = OTHER
        is_step[:] = False
        steps = np.zeros((0, n * FIELDS + 1), dtype=np.int64)
    if cushions is None:
        kinds[is_cushion] = OTHER
        is_cushion[:] = False
        cushions = np.zeros((0, 2), dtype=np.int64)
    cushions = np.column_stack([cushions[:, 0], kinds[is_cushion] == CORNER, cushions[:, 1]])
    # for every line, the plain steps and cushions before it
    steps_before = np.cumsum(is_step) - is_step
    cushions_before = np.cumsum(is_cushion) - is_cushion
    plain = is_step | is_cushion
    # the runs of plain lines: [start, end)
    edges = np.flatnonzero(np.diff(np.concatenate([[0], plain.astype(np.int8), [0]])))
    starts, ends = edges[0::2].tolist(), edges[1::2].tolist()
    events = []
    line = 0
    for a, e in zip(starts + [len(lines)], ends + [len(lines)]):
        for text in lines[line:a]:
            if text.strip():
                events.append(json.loads(text))
        if a == len(lines):
            break
        s0, s1 = steps_before[a], steps_before[e - 1] + is_step[e - 1]
        c0, c1 = cushions_before[a], cushions_before[e - 1] + is_cushion[e - 1]
        run = is_step[a:e]
        before = (np.cumsum(run) - run)[~run]
        events.append(Roll(n, steps[s0:s1], cushions[c0:c1], before, kinds[a:e]))
        line = e
    return events


def dumps(events):
    """Events (dicts) as the programs write them: one compact JSON object a line, with
    its keys in order."""
    return "".join(json.dumps(e, separators=(",", ":"), sort_keys=True) + "\n"
                   for e in events).encode()
