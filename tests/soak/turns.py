"""The pieces key scripts are made of, shared by the blind scripts (gen_keys.py) and the
guided ones (guide.py): the handicap entries, the keys of a turn up to the shot, the ball
setting sessions of the practice table, the key that ends a win display, and the end of
a script.
"""

# Handicap entries: (typed text, value) accepted, texts refused.
ACCEPTED = {
    "qorin3": [30] * 8 + [35, 40, 60, 120, 199, 200, 250, 300, 420, 500],
    "dorva": [100] * 8 + [119, 120, 139, 150, 199, 200, 260, 300, 500],
}
REFUSED = {
    "qorin3": ["", "abc", "29", "501", "-100", "0", "x30", "1e4", "   ", "2.9e1"],
    "dorva": ["", "abc", "99", "501", "-100", "30", "x100", "1e4", "   ", "99.9"],
}


def handicap_text(rng, v):
    """A way of typing v that the entry reads as v."""
    forms = [str(v)] * 4 + [" " + str(v), "%d.9" % v, "%dxy" % v, "+%d" % v, "0%d" % v]
    if v % 100 == 0:
        forms.append("%de2" % (v // 100))
    elif v % 10 == 0:
        forms.append("%de1" % (v // 10))
    return rng.choice(forms)


def handicaps(s, rng, small=0.0):
    """The two handicap entries; with the share small, the smallest handicap."""
    nums = []
    for _ in range(2):
        if rng.random() < 0.35:
            for _ in range(rng.randint(1, 2)):
                t = rng.choice(REFUSED[s.program])
                if t:
                    s.text(t)
                s.tok("Enter")
        v = rng.choice(ACCEPTED[s.program])
        if rng.random() < small:
            v = ACCEPTED[s.program][0]
        s.text(handicap_text(rng, v))
        s.tok("Enter")
        nums.append(v)
    s.newline("handicaps %d and %d" % tuple(nums))
    return nums


# ---------------------------------------------------------------------- turn pieces

def random_moves(s, rng, groups, max_rep, fine_share=0.3):
    for _ in range(groups):
        fine = rng.random() < fine_share
        s.move(rng.choice(["Left", "Right", "Up", "Down"]), fine,
               rng.randint(1, max_rep), alias=True)


def control_moves(s, rng, ctl):
    """Keys inside the control just entered."""
    if ctl == "force":
        for _ in range(rng.randint(0, 2)):
            s.move(rng.choice(["Left", "Right", "Right", "Up"]), False, rng.randint(1, 18))
    elif ctl == "spin":
        random_moves(s, rng, rng.randint(0, 3), 10, fine_share=0.4)
    elif ctl == "masse":
        for _ in range(rng.randint(0, 3)):
            s.move(rng.choice(["Left", "Right", "Up", "Down"]), rng.random() < 0.5,
                   rng.randint(1, 14))
    elif ctl == "aim":
        random_moves(s, rng, rng.randint(0, 2), 20)
    if rng.random() < 0.1 and s.moves_allowed():
        s.noise()


def extras(s, rng, pool=("force", "spin", "masse", "aim")):
    """Controls visited before the shot, in any order; each may be left for any other."""
    for ctl in rng.sample(pool, rng.randint(0, len(pool))):
        s.command(ctl)
        if s.moves_allowed():
            control_moves(s, rng, ctl)


def blind_turn(s, rng):
    """One turn from the aiming cursor to the shot, aimed anywhere."""
    if rng.random() < 0.1:
        s.noise()
    if rng.random() < 0.1:
        s.command("aim")
    random_moves(s, rng, rng.randint(1, 4), 25)
    extras(s, rng)
    return s.shoot()


# ---------------------------------------------------------------------- practice table

def setting_session(s, rng, known=None):
    """R, then balls selected with Space and moved; a command key ends it. known: the
    balls' screen positions where they are known (None for a ball that is not), kept up
    to date; with them some balls are put on other balls, next to them or on an edge."""
    known = known if known is not None else [None] * 4
    s.command("reset")
    w = 0
    for _ in range(rng.randint(1, 4)):
        step = rng.randint(0, 3)
        for _ in range(step):
            s.tok("Space")
        w = (w + step) % 4
        others = [b for b in range(4) if b != w and known[b] is not None]
        kind = rng.random()
        if kind < 0.25:
            # onto a cushion line: far past it, then the fine steps up to it
            d = rng.choice(["Left", "Right", "Up", "Down"])
            s.move(d, False, 60)
            s.move(d, True, 12)
            if known[w] is not None:
                known[w] = edge(s, known[w], d)
        elif kind < 0.55 and known[w] is not None and others:
            # on another ball, touching it, or half over it
            tgt = list(known[rng.choice(others)])
            off = rng.choice([0, 0, 20, 21, 19, 10])
            tgt[rng.randint(0, 1)] += rng.choice([-1, 1]) * off
            x0, x1, y0, y1 = s.rect
            tgt = [min(max(tgt[0], x0), x1), min(max(tgt[1], y0), y1)]
            ball_to(s, known[w], tgt)
            known[w] = tgt
        else:
            random_moves(s, rng, rng.randint(1, 3), 20, fine_share=0.4)
            known[w] = None  # moved at random: no longer followed
        if rng.random() < 0.1:
            s.noise()
    end = rng.choice(["aim", "aim", "shoot", "spin", "force", "masse", "reset"])
    s.command(end)
    if end == "reset":
        s.command(rng.choice(["aim", "force", "shoot"]))


def edge(s, pos, d):
    x0, x1, y0, y1 = s.rect
    return {"Left": [x0, pos[1]], "Right": [x1, pos[1]], "Up": [pos[0], y0],
            "Down": [pos[0], y1]}[d]


def ball_to(s, pos, tgt):
    for axis, (neg, pos_key) in ((0, ("Left", "Right")), (1, ("Up", "Down"))):
        d = tgt[axis] - pos[axis]
        key = pos_key if d > 0 else neg
        if abs(d) // 12:
            s.move(key, False, abs(d) // 12)
        if abs(d) % 12:
            s.move(key, True, abs(d) % 12)


WIN_KEY = "!Space@600000"  # ends a win display once the balls are at rest, else ignored


def finish(s, rng):
    """The end: Esc in some control, or the keys simply run out."""
    r = rng.random()
    if r < 0.6:
        ctl = rng.choice(["aim", "spin", "force", "masse", "reset"])
        if ctl != "aim":
            s.command(ctl)
        if s.mode == "setting":
            s.tok("Space")
        s.command("quit")
    s.newline("end")
