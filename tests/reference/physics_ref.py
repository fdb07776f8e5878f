"""An independent model of the billiard ball physics: the launch of the cue ball and the
whole simulation of a shot, step by step, in the game's own number types.

Number types: `int` is 16 bits and `long` 32 bits, both wrapping in two's complement;
integer division truncates toward zero; floating point is the x87 80-bit extended type
(numpy.longdouble), rounded after every operation; a `float` variable is an IEEE single;
a square root takes a double and returns an extended value; a conversion to an integer
truncates toward zero (out of range or NaN gives -2147483648).

Table units: the playing area spans x in [-468800, 468800], y in [-208000, 208000], a ball
has radius 16000.
"""

import numpy as np

L = np.longdouble
F32 = np.float32

INT_MIN = -2147483648

# How often the rare branches were taken (for the test's coverage summary).
counts = {}


def count(name):
    counts[name] = counts.get(name, 0) + 1


# ---------------------------------------------------------------- integer helpers

def w32(v):
    """Wrap to a signed 32-bit value."""
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v & 0x80000000 else v


def w16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def tdiv(a, b):
    """Integer division truncating toward zero (exact, any width)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def div32(a, b):
    """32-bit `long` division: truncating, result wrapped (only -2^31 / -1 can wrap)."""
    return w32(tdiv(a, b))


def mul32(a, b):
    return w32(a * b)


# ---------------------------------------------------------------- floating helpers

def c(x):
    """A constant of a formula: the nearest double, widened to extended."""
    return L(float(x))


def fl(v):
    """An integer value taken into extended precision (exact for 32-bit values)."""
    return L(int(v))


def ftol(x):
    """Conversion of an extended value to `long`, truncating toward zero."""
    x = L(x)
    if np.isnan(x):
        count("conversion of NaN")
        return INT_MIN
    t = np.trunc(x)
    if t >= L(2147483648.0) or t < L(-2147483648.0):
        count("conversion out of range")
        return INT_MIN
    return int(t)


def xsqrt(x):
    """Square root: the argument is passed as a double, the root is extended (NaN for a
    negative argument)."""
    with np.errstate(invalid="ignore"):
        return np.sqrt(L(np.float64(x)))


def isqrt_sum(s):
    """The square root of an exact integer sum, truncated to `long`."""
    return ftol(xsqrt(float(s)))


# ---------------------------------------------------------------- geometry

LEFT, RIGHT, TOP, BOTTOM = 10, 11, 12, 13
CONTACT = 1024000000  # 32000 squared


class Geometry:
    """The screen corners of the playing area and the pixel aspect ratio."""

    def __init__(self, recx, recxf, recy, recyf, ratio):
        self.recx, self.recxf, self.recy, self.recyf = recx, recxf, recy, recyf
        self.ratio = F32(ratio)

    @classmethod
    def from_display(cls, ev):
        return cls(ev["recx"], ev["recxf"], ev["recy"], ev["recyf"], ev["ratio"])

    def table_x(self, sx):
        return w32(div32(mul32(w32(sx - self.recx), 937600), w32(self.recxf - self.recx)) - 468800)

    def table_y(self, sy):
        return w32(div32(mul32(w32(sy - self.recy), 416000), w32(self.recyf - self.recy)) - 208000)


# ---------------------------------------------------------------- the launch

def launch(geo, bx, by, cx, cy, fx, sp, ro, macci, scx, scy, lcx, lcy, num, practice):
    """The cue ball's (dx, dy, spn, rlx, rly) after the shoot command.

    bx, by: the cue ball's centre; num: the shooter's handicap number (ignored when
    practice is true: the practice table launches at full strength)."""
    if practice:
        num = 500
    if macci == 0:
        cxx = geo.table_x(cx)
        cyy = geo.table_y(cy)
        ddx = w32(cxx - bx)
        ddy = w32(cyy - by)
        s = fl(ddx) * fl(ddx) + fl(ddy) * fl(ddy)
        squa = F32(xsqrt(s))
        if squa == 0:
            count("aim at the ball centre")
            squa = F32(1.0)
        sq = L(squa)
        f100 = div32(fx, 100)
        dx = ftol(fl(mul32(f100, ddx)) / sq * c(100))
        dy = ftol(fl(mul32(f100, ddy)) / sq * c(100))
        if num < 300:
            spn = ftol((fl(num) / c(500) + c(0.4)) * fl(sp) * c(16000) / c(4.2))
        else:
            spn = ftol(fl(mul32(sp, 16000)) / c(4.2))
        force_part = fl(fx) * c(0.3) / c(24000) + c(0.55)
        if practice:
            factor = force_part + c(0.35)
        else:
            factor = fl(num) / c(500) * force_part + c(0.35)
        k = factor * fl(ro) * c(16000) / (L(geo.ratio) * c(4))
        rlx = ftol(k * fl(w32(by - cyy)) / sq)
        rly = ftol(k * fl(w32(cxx - bx)) / sq)
        return dx, dy, spn, rlx, rly
    scxx = geo.table_x(scx)
    scyy = geo.table_y(scy)
    lcxx = geo.table_x(lcx)
    lcyy = geo.table_y(lcy)
    fscale = fl(fx) / c(128000)
    dx = ftol((fl(w32(bx - scxx)) * c(0.8) + fl(w32(scxx - lcxx))) * fscale)
    dy = ftol((fl(w32(by - scyy)) * c(0.8) + fl(w32(scyy - lcyy))) * fscale)
    m = fl(fx) * c(10) / c(16000)
    if practice:
        h = c(1)
    else:
        h = fl(num) * c(0.7) / c(500) + c(0.3)
    rlx = ftol(fl(w32(scyy - by)) * m * h)
    rly = ftol(fl(w32(bx - scxx)) * m * h)
    return dx, dy, 0, rlx, rly


# ---------------------------------------------------------------- the shot

def clamp_axis(v, old, lim):
    lo = min(-lim, old)
    hi = max(lim, old)
    return lo if v < lo else hi if v > hi else v


class Table:
    """The balls of one shot and the step loop that runs them to rest.

    Events are collected in `events` as tuples, in the order they happen:
    ("contact", t, i, j, approach), ("cushion", t, ball, corner), ("step", t, state),
    ("rest", steps, positions)."""

    MAX_STEPS = 65566

    def __init__(self, positions):
        n = len(positions)
        self.n = n
        self.bx = [int(p[0]) for p in positions]
        self.by = [int(p[1]) for p in positions]
        self.dx = [0] * n
        self.dy = [0] * n
        self.spn = [0] * n
        self.rlx = [0] * n
        self.rly = [0] * n
        self.flag = [0] * n
        self.obx = list(self.bx)
        self.oby = list(self.by)
        self.her = 0
        self.time = 0
        self.steps = 0
        self.flagmove = 0
        self.events = []
        self.sink = None  # called with every event when set

    def emit(self, ev):
        if self.sink is not None:
            self.sink(ev)
        else:
            self.events.append(ev)

    def set_cue(self, i, dx, dy, spn, rlx, rly):
        self.dx[i], self.dy[i], self.spn[i], self.rlx[i], self.rly[i] = dx, dy, spn, rlx, rly

    def state(self):
        return [[self.bx[i], self.by[i], self.dx[i], self.dy[i], self.spn[i],
                 self.rlx[i], self.rly[i]] for i in range(self.n)]

    # ---- the loop

    def step(self):
        self.flagmove = 0
        self.time = w16(self.time + 1)
        self.steps += 1
        self.her = 1 - self.her
        for i in range(self.n):
            self.move(i)
        self.emit(("step", self.steps, self.state()))

    def finished(self):
        if self.steps >= self.MAX_STEPS:
            count("shot stopped at the step limit")
            return True
        return not (self.time < 30 or self.her == 1 or self.flagmove != 0)

    def run(self):
        while True:
            self.step()
            if self.finished():
                break
        self.emit(("rest", self.steps,
                   [[self.bx[i], self.by[i], self.obx[i], self.oby[i]] for i in range(self.n)]))

    # ---- one ball, one step

    def move(self, i):
        bx, by, dx, dy = self.bx, self.by, self.dx, self.dy
        direc = 0
        best = 2140000000
        for j in range(self.n):
            if j == i:
                continue
            if self.flag[i] and self.flag[j]:
                self.flag[i] = 0
                self.flag[j] = 0
                continue
            rx = w32(w32(bx[i] + dx[i]) - bx[j])
            ry = w32(w32(by[i] + dy[i]) - by[j])
            if -32000 <= rx <= 32000 and -32000 <= ry <= 32000:
                square = rx * rx + ry * ry
                if square < best:
                    best = square
                    direc = j
        px = w32(bx[i] + dx[i])
        py = w32(by[i] + dy[i])
        walls = (w32(px + 468800), w32(468800 - px), w32(py + 208000), w32(208000 - py))
        for k, w in enumerate(walls):
            if w <= 16000:
                v = mul32(mul32(4, w), w)
                if w < -16000 and v > CONTACT:
                    count("cushion measure taken as 32000^2")
                    v = CONTACT
                if v < best:
                    best = v
                    direc = LEFT + k
        if best > CONTACT:
            bx[i] = w32(bx[i] + dx[i])
            by[i] = w32(by[i] + dy[i])
        elif direc < LEFT:
            self.collide(i, direc)
        else:
            self.cushion(i, direc)
        self.friction(i)
        self.spn[i] = div32(mul32(self.spn[i], 991), 1000)

    # ---- cushions

    def cushion(self, i, direc):
        bx, by, dx, dy = self.bx, self.by, self.dx, self.dy
        if direc in (LEFT, RIGHT):
            vel, pos, line = dx[i], bx[i], (-452800 if direc == LEFT else 452800)
        else:
            vel, pos, line = dy[i], by[i], (-192000 if direc == TOP else 192000)
        ox, oy = bx[i], by[i]
        if vel > 80 or vel < -80:
            nn = div32(mul32(w32(line - pos), 10000), vel)
            nx = w32(bx[i] + div32(mul32(dx[i], nn), 10000))
            ny = w32(by[i] + div32(mul32(dy[i], nn), 10000))
        else:
            nx = w32(bx[i] + dx[i])
            ny = w32(by[i] + dy[i])
        # the ball never ends beyond the cushion edge (or further out than it was)
        bx[i] = clamp_axis(nx, ox, 468800)
        by[i] = clamp_axis(ny, oy, 208000)
        if (bx[i], by[i]) != (nx, ny):
            count("cushion put-back clamped")

        x_zone = bx[i] <= -452350 or bx[i] >= 452350
        y_zone = by[i] <= -191550 or by[i] >= 191550
        if x_zone and y_zone:
            count("corner")
            dx[i] = div32(mul32(dx[i], -7), 10)
            dy[i] = div32(mul32(dy[i], -7), 10)
            self.spn[i] = div32(self.spn[i], 2)
            self.rlx[i] = div32(self.rlx[i], 2)
            self.rly[i] = div32(self.rly[i], 2)
            self.emit(("cushion", self.steps, i, True))
            return
        self.emit(("cushion", self.steps, i, False))
        spin_term = fl(self.spn[i]) / c(10) * fl(dx[i]) * fl(dy[i])
        if x_zone:
            if spin_term < 0:
                self._quarter_loss(i)
            if dx[i] > 500 or dx[i] < -500:
                if bx[i] <= -452350:
                    dy[i] = w32(dy[i] - div32(self.spn[i], 20))
                else:
                    dy[i] = w32(dy[i] + div32(self.spn[i], 20))
                q = div32(self.rly[i], dx[i])
                if q > 1:
                    self.rly[i] = w32(self.rly[i] - dx[i])
                elif q < -1:
                    self.rly[i] = w32(self.rly[i] + dx[i])
                else:
                    self.rly[i] = 0
            dx[i] = div32(mul32(dx[i], -85), 100)
        else:
            if spin_term > 0:
                self._quarter_loss(i)
            if dy[i] > 500 or dy[i] < -500:
                if by[i] <= -191550:
                    dx[i] = w32(dx[i] + div32(self.spn[i], 20))
                else:
                    dx[i] = w32(dx[i] - div32(self.spn[i], 20))
                q = div32(self.rlx[i], dy[i])
                if q > 1:
                    self.rlx[i] = w32(self.rlx[i] - dy[i])
                elif q < -1:
                    self.rlx[i] = w32(self.rlx[i] + dy[i])
                else:
                    self.rlx[i] = 0
            dy[i] = div32(mul32(dy[i], -85), 100)
        self.spn[i] = div32(mul32(self.spn[i], 9), 10)

    def _quarter_loss(self, i):
        self.dx[i] = div32(mul32(self.dx[i], 75), 100)
        self.dy[i] = div32(mul32(self.dy[i], 75), 100)
        self.spn[i] = div32(w32(self.spn[i] << 3), 10)

    # ---- two balls

    def collide(self, i, j):
        bx, by, dx, dy = self.bx, self.by, self.dx, self.dy
        rx = w32(bx[i] - bx[j])
        ry = w32(by[i] - by[j])
        a = L(F32(dx[i]))
        b = L(F32(dy[i]))
        if a == 0 and b == 0:
            nn = 0
        else:
            cc = a * fl(ry) / c(16000) - b * fl(rx) / c(16000)
            s2 = a * a + b * b
            disc = c(4) * s2 - cc * cc
            if disc < 0:
                count("contact root argument below 0")
                disc = L(0)
            root = xsqrt(disc)
            nn = ftol((-(a * fl(rx) + b * fl(ry)) - c(16000) * root) / s2 * c(10000))
        ox, oy = bx[i], by[i]
        nx = w32(bx[i] + div32(mul32(dx[i], nn), 10000))
        ny = w32(by[i] + div32(mul32(dy[i], nn), 10000))
        bx[i] = clamp_axis(nx, ox, 468800)
        by[i] = clamp_axis(ny, oy, 208000)
        if (bx[i], by[i]) != (nx, ny):
            count("contact point clamped")

        rx = w32(bx[i] - bx[j])
        ry = w32(by[i] - by[j])
        rdx = w32(dx[i] - dx[j])
        rdy = w32(dy[i] - dy[j])
        innerp = w32(-(rx * rdx + ry * rdy))
        self.emit(("contact", self.steps, i, j, innerp >= 0))
        if innerp < 0:
            count("separating contact")
            return
        self.flag[i] = 1
        self.flag[j] = 1
        share = div32(w32(self.spn[i] + self.spn[j]), 6)
        self.spn[i] = w32(self.spn[i] - share)
        self.spn[j] = w32(self.spn[j] - share)

        square = w32(rx * rx + ry * ry)
        q = tdiv(square, 30000)
        if q == 0:
            count("velocity exchange skipped (q = 0)")
        else:
            dxj, dyj = dx[j], dy[j]
            dx[i] = w32(dxj + tdiv(tdiv(rdx * ry - rdy * rx, q) * ry, 30000))
            dy[i] = w32(dyj + tdiv(tdiv(rdy * rx - rdx * ry, q) * rx, 30000))
            dx[j] = w32(dxj + tdiv(tdiv(rdx * rx + rdy * ry, q) * rx, 30000))
            dy[j] = w32(dyj + tdiv(tdiv(rdy * ry + rdx * rx, q) * ry, 30000))
            dx[i] = div32(mul32(dx[i], 85), 100)
            dy[i] = div32(mul32(dy[i], 85), 100)
            dx[j] = div32(mul32(dx[j], 80), 100)
            dy[j] = div32(mul32(dy[j], 80), 100)

        q2 = tdiv(square, 160000)
        if q2 == 0:
            count("rolling-spin transfer skipped (q' = 0)")
        else:
            tmps = tdiv(w32(self.rly[i] - self.rly[j]), 10) * rx \
                - tdiv(w32(self.rlx[i] - self.rlx[j]), 10) * ry
            u = tdiv(tmps, 160000)
            ax = tdiv(u * ry, q2)
            ay = tdiv(u * rx, q2)
            self.rlx[i] = w32(self.rlx[i] + ax)
            self.rlx[j] = w32(self.rlx[j] + ax)
            self.rly[i] = w32(self.rly[i] - ay)
            self.rly[j] = w32(self.rly[j] - ay)

    # ---- the cloth

    def friction(self, i):
        dx, dy, rlx, rly = self.dx, self.dy, self.rlx, self.rly
        tmps = w32(rly[i] + dx[i])
        tmpr = w32(rlx[i] - dy[i])
        dx[i] = w32(dx[i] - div32(tmps, 700))
        rly[i] = w32(rly[i] - div32(mul32(div32(tmps, 700), 5), 3))
        rlx[i] = w32(rlx[i] - div32(mul32(div32(tmpr, 700), 5), 3))
        dy[i] = w32(dy[i] + div32(tmpr, 700))
        speed = isqrt_sum(dx[i] * dx[i] + dy[i] * dy[i])
        if speed <= 27:
            dx[i] = 0
            dy[i] = 0
            return
        f = 9999 - div32(272727, speed)
        dx[i] = div32(mul32(dx[i], f), 10000)
        dy[i] = div32(mul32(dy[i], f), 10000)
        ax = div32(rlx[i], 10)
        ay = div32(rly[i], 10)
        square = ftol(xsqrt(float(w32(mul32(ax, ax) + mul32(ay, ay)))))
        if square > 54:
            g = 999 - div32(27272, square)
            rlx[i] = div32(mul32(rlx[i], g), 1000)
            rly[i] = div32(mul32(rly[i], g), 1000)
        self.flagmove += 1
        if self.her == 0:
            self.obx[i] = self.bx[i]
            self.oby[i] = self.by[i]
