"""A key script being written, with what its keys do to the shot controls: the aiming
cursor (12 pixels a key, 1 with Shift, a step off the playing area undone), the force
gauge (one cell a key, 32 cells) and the massé flag (set by the massé control, cleared
by the aiming cursor and the spin selector). From these, each shot's aim point, force
and massé flag are known before the program runs, and the script says so in a comment
after the shot's keys ("# shot N: aim X Y force F masse M", '?' where it cannot know).
"""

import copy

# The playing area in screen pixels per adapter: recx, recxf, recy, recyf.
SCREENS = {
    "vga": (24, 600, 141, 420),
    "ega": (24, 600, 102, 306),
    "ega64": (24, 600, 102, 306),
    "egamono": (24, 600, 102, 306),
    "herc": (27, 675, 102, 304),
}
HALF_X, HALF_Y = 468800, 208000

MOVES = {"Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1)}
# Other keys of each direction: letters, and keypad digits with Num Lock on.
MOVE_ALIASES = {"Left": ["j", "J", "KP4"], "Right": ["l", "L", "KP6"],
                "Up": ["i", "I", "KP8"], "Down": ["k", "K", "KP2"]}
COMMANDS = {
    "aim": ["d", "D", "PgDn"],
    "spin": ["s", "S", "PgUp"],
    "force": ["f", "F", "Home"],
    "masse": ["g", "G", "Ins"],
    "shoot": ["Tab", "Enter"],
    "reset": ["r", "R", "Del"],
    "quit": ["Esc"],
}
# Keys no control knows: a main-row digit, Space (outside the ball setting), a function
# key, End, keypad 7 and 3 with Num Lock on, a letter.
IGNORED = ["5", "Space", "F1", "End", "KP7", "KP3", "x", "0x2c7a"]


class Script:
    """The tokens of a key script and the state of the controls they lead to."""

    def __init__(self, rng, program, adapter):
        self.rng = rng
        self.program = program
        self.adapter = adapter
        self.rect = SCREENS[adapter]
        self.lines = []
        self.cur = []
        self.cursor = [340, 250]
        self.px = 150
        self.fx = 12000
        self.macci = 0  # None: not known (the massé gate for a player not known)
        self.mode = "aim"
        self.shots = 0
        self.resets = 0
        self.settings = 0
        self.shot_since_reset = False
        self.pending_reset = False
        self.masse_ok = True  # True, False or None (not known)

    def copy(self):
        rng = self.rng
        self.rng = None
        c = copy.deepcopy(self)
        self.rng = c.rng = rng
        return c

    # ------------------------------------------------------------------ raw tokens

    def tok(self, name, n=1):
        self.cur.append(name if n == 1 else "%s*%d" % (name, n))

    def text(self, s):
        self.cur.append('"%s"' % s)

    def newline(self, comment=None):
        line = " ".join(self.cur)
        if comment:
            line = (line + "  # " + comment) if line else "# " + comment
        if line:
            self.lines.append(line)
        self.cur = []

    def render(self, header):
        body = self.lines + ([" ".join(self.cur)] if self.cur else [])
        return "# soak: %s\n%s\n" % (header, "\n".join(body))

    # ------------------------------------------------------------------ commands

    def command(self, what):
        """A command key; the control it leaves stores its setting."""
        self.tok(self.rng.choice(COMMANDS[what]))
        if self.mode == "setting":
            self.settings += 1  # a command key fixes the ball and ends the setting mode
        if self.mode == "force":
            self.fx = (self.px + 10) * 80
        self.mode = what
        if what in ("aim", "spin"):
            self.macci = 0
        elif what == "masse":
            if self.masse_ok is None:
                self.macci = None
                self.mode = "masse?"  # either control: only a command key may follow
            elif self.masse_ok:
                self.macci = 1
            else:
                self.macci = 0  # the gate sends him back to the aiming cursor
                self.mode = "aim"
        elif what == "reset":
            if self.program == "vuzuvivi":
                self.mode = "setting"
            else:
                self.mode = "aim"
                self.macci = 0
                # a new match the trace shows: one with a shot before it and one after
                self.pending_reset = self.pending_reset or self.shot_since_reset
                self.shot_since_reset = False

    def moves_allowed(self):
        return self.mode != "masse?"

    def move(self, direction, fine, n=1, alias=False):
        """A movement key n times in the current control."""
        name = direction
        if alias and not fine and self.rng.random() < 0.5:
            name = self.rng.choice(MOVE_ALIASES[direction])
        self.tok(("S-" if fine else "") + name, n)
        ddx, ddy = MOVES[direction]
        if self.mode == "aim":
            st = 1 if fine else 12
            x0, x1, y0, y1 = self.rect
            for _ in range(n):
                self.cursor[0] += ddx * st
                self.cursor[1] += ddy * st
                if self.cursor[0] < x0:
                    self.cursor[0] += st
                elif self.cursor[0] > x1:
                    self.cursor[0] -= st
                elif self.cursor[1] < y0:
                    self.cursor[1] += st
                elif self.cursor[1] > y1:
                    self.cursor[1] -= st
        elif self.mode == "force":
            for _ in range(n):
                if ddx > 0 and self.px <= 300:
                    self.px += 10
                elif ddx < 0 and self.px >= 10:
                    self.px -= 10

    def aim_to(self, target):
        """Moves the aiming cursor to a pixel of the playing area (in aiming)."""
        x0, x1, y0, y1 = self.rect
        tx = min(max(target[0], x0), x1)
        ty = min(max(target[1], y0), y1)
        for axis, (neg, pos), t in ((0, ("Left", "Right"), tx), (1, ("Up", "Down"), ty)):
            d = t - self.cursor[axis]
            key = pos if d > 0 else neg
            d = abs(d)
            if d // 12:
                self.move(key, False, d // 12, alias=True)
            if d % 12:
                self.move(key, True, d % 12)

    def force_to(self, level):
        d = (level - self.px) // 10
        if d:
            self.move("Right" if d > 0 else "Left", False, abs(d))

    def noise(self):
        self.tok(self.rng.choice(IGNORED))

    # ------------------------------------------------------------------ shots

    def shoot(self, busy=True):
        """Tab or Enter, then perhaps keys pressed while the balls roll (all taken by the
        roll: at least 30 steps of at least 22 ms). Returns the shot's comment."""
        self.command("shoot")
        comment = self.count_shot()
        if busy and self.rng.random() < 0.4:
            left = 450
            for _ in range(self.rng.randint(1, 3)):
                ms = self.rng.randint(0, left // 2)
                left -= ms
                key = self.rng.choice(["Esc", "Tab", "r", "Left", "f", "Space", "g", "5"])
                self.tok("!%s@%d" % (key, ms))
        return comment

    def count_shot(self):
        """A shot has been fired (Tab or Enter): its comment, and the next turn begins
        with the aiming cursor."""
        self.shots += 1
        if self.pending_reset:
            self.resets += 1
            self.pending_reset = False
        self.shot_since_reset = True
        m = "?" if self.macci is None else str(self.macci)
        comment = "shot %d: aim %d %d force %d masse %s" % (
            self.shots, self.cursor[0], self.cursor[1], self.fx, m)
        self.mode = "aim"
        self.macci = 0
        return comment
