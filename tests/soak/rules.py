"""The match rules as the soak checks them, worked out from a shot's ball contacts and
cushion contacts alone (the trace's "contact" and "cushion" events), written apart from
the programs' own rule code.

A verdict is (delta, cushions): the change of the shooter's score, and for a point the
cushions his cue ball had touched before it (a corner counts two), else None.
"""

# Playing area in table units: a moving ball's centre stays within these, inclusive.
HALF_X, HALF_Y = 468800, 208000

# Opening positions, table units, ball by ball.
OPENING = {
    "qorin3": [[-247200, 17600], [370800, 0], [-247200, -17600], [247200, 0]],
    "dorva": [[-247200, 17600], [247200, 0], [-247200, -17600]],
    "vuzuvivi": [[-247200, 17600], [370800, 17600], [0, 17600], [247200, 17600]],
}
BALLS = {"qorin3": 4, "dorva": 3, "vuzuvivi": 4}
HANDICAPS = {"qorin3": (30, 500), "dorva": (100, 500)}
FINISH_FIELD = {"qorin3": "cush", "dorva": "gara"}
FINISH_TEXT = {"qorin3": "3 CUSHION", "dorva": " GARAC"}
WIN_TONES = {"qorin3": 26, "dorva": 21}
ALLOWED_DELTAS = {"qorin3": {-10, 0, 10}, "dorva": {-20, -10, 0, 10}}
STEP_EXTRA_MS = {"qorin3": 0, "dorva": 2, "vuzuvivi": 0}
CLICK = [(200, 2), (170, 2), (140, 2), (110, 2)]  # a hard ball contact
BEEP = (500, 250)  # the tone of a player entering the finish phase: Hz, ms
MASSE_FROM = 200  # the handicap from which a two-player match allows a massé


def starting_score(program, num):
    return num if program == "qorin3" else num // 20 * 10


def corner_weight(ev):
    return 2 if ev["corner"] else 1


def qorin3_verdict(events, p):
    """Four balls: a point is the cue ball meeting both reds (2 and 3) before the other
    cue ball; meeting the other cue ball is a foul, after which nothing counts; a shot
    that met no red while the point was open is a miss."""
    cushions = 0
    reds = []
    at_point = None
    foul = False
    for ev in events:
        if ev["ev"] == "cushion":
            if ev["ball"] == p:
                cushions += corner_weight(ev)
            continue
        i, j = ev["i"], ev["j"]
        if p not in (i, j):
            continue
        other = j if i == p else i
        if other == 1 - p:
            foul = True
            break
        if at_point is None and other not in reds:
            reds.append(other)
            if len(reds) == 2:
                at_point = cushions
    if foul:
        # 10 up; after the point 20 up, which takes the point's 10 back: 10 up either way
        return 10, None
    if at_point is not None:
        return -10, at_point
    return (0 if reds else 10), None


def dorva_verdict(events, o):
    """Three balls: once the cue ball has met both the red (2) and the other cue ball,
    the shot is judged: a point with three cushions or more before that contact, double
    when the shot's first ball contact was the cue ball's, after a cushion. A shot with
    no ball contact at all costs 10."""
    cushions = 0
    contacts = 0
    red = white = bank = False
    for ev in events:
        if ev["ev"] == "cushion":
            if ev["ball"] == o:
                cushions += corner_weight(ev)
            continue
        contacts += 1
        i, j = ev["i"], ev["j"]
        if o not in (i, j):
            continue
        if contacts == 1 and cushions > 0:
            bank = True
        if 2 in (i, j):
            red = True
        else:
            white = True
        if red and white:
            if cushions < 3:
                return 0, None
            return (-20 if bank else -10), cushions
    return (10 if contacts == 0 else 0), None


def verdict(program, events, shooter):
    if program == "qorin3":
        return qorin3_verdict(events, shooter)
    return dorva_verdict(events, shooter)


def outcome(program, delta, cushions, in_finish):
    """(keeps the turn, wins) after a shot with this verdict."""
    if delta >= 0:
        return False, False
    if not in_finish:
        return True, False
    if program == "qorin3":
        wins = cushions >= 3
    else:
        wins = delta == -20
    return False, wins


def win_tones(program):
    """The rising tones of a win: (Hz, ms) each."""
    return [(100 * k + 50, 50) for k in range(WIN_TONES[program])]


def panel_text(program, score, finish):
    return [FINISH_TEXT[program] if f == 1 else str(s) for s, f in zip(score, finish)]


def placement_grid(lo, hi, half):
    """The table coordinates a ball set by hand can get along one axis: the pixel's
    offset from the playing area's edge scaled to the table (truncated toward zero only
    at the end), for every pixel from lo to hi."""
    out = set()
    span = hi - lo
    for px in range(lo, hi + 1):
        num = (px - lo) * 2 * half - (half - 1) * span  # exact: (px-lo)*2h/span - h + 1
        q = abs(num) // span
        out.add(q if num >= 0 else -q)
    return out
