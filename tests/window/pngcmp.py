#!/usr/bin/python3
"""Compare pictures of the window test, decoding the PNG files with zlib alone.

  pngcmp.py same A.png B.png           the two pictures have the same pixels
  pngcmp.py shows SHOT.png GRAB.png S  the window grab GRAB shows the screenshot SHOT
                                       as the 4:3 picture S times its width: every
                                       screen pixel an S x S block of its colour, or
                                       for the 350- and 348-line modes S wide and
                                       stretched to the 4:3 height
Exit status 0 when it holds, 1 (with the first difference on standard error) when not.
"""
import struct
import sys
import zlib


def decode(path):
    """Width, height and rows of (r, g, b) bytes of an 8-bit RGB, RGBA or palette PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace != 0 or ctype not in (2, 3, 6):
        raise ValueError(path + ": unsupported PNG layout")
    bpp = {2: 3, 3: 1, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        if ctype == 2:
            rows.append(bytes(line))
        elif ctype == 6:
            rgb = bytearray(w * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            rows.append(bytes(rgb))
        else:
            rows.append(b"".join(palette[3 * k:3 * k + 3] for k in line))
    return w, h, rows


def same(a, b):
    wa, ha, ra = decode(a)
    wb, hb, rb = decode(b)
    if (wa, ha) != (wb, hb):
        sys.stderr.write("%s is %dx%d, %s is %dx%d\n" % (a, wa, ha, b, wb, hb))
        return 1
    for y in range(ha):
        if ra[y] != rb[y]:
            x = next(i for i in range(len(ra[y])) if ra[y][i] != rb[y][i]) // 3
            sys.stderr.write("first difference at x %d, y %d\n" % (x, y))
            return 1
    return 0


def allowed_rows(y, h, big_h):
    """The screen rows window row y of big_h may show when h rows are stretched over
    big_h: the row under its centre, or a neighbour when the centre is within 1/16 of a
    screen row of their boundary (a scaler's fixed-point steps may round it either
    way)."""
    centre = (2 * y + 1) * h  # the centre in screen rows, times 2 * big_h
    first = max(0, centre // (2 * big_h) - 1)
    return [r for r in range(first, min(h, first + 3))
            if 16 * r * 2 * big_h < 16 * centre + 2 * big_h and
            16 * (r + 1) * 2 * big_h > 16 * centre - 2 * big_h]


def shows(shot, grab, scale):
    """The window is the 4:3 picture of the screen, `scale` times its width: every
    screen pixel `scale` pixels wide; `scale` rows high where the screen is 3/4 as
    high as wide, else stretched: every window row a copy of the screen row under its
    centre (or of its neighbour right at their boundary), in order, and every screen
    row shown."""
    w, h, rs = decode(shot)
    gw, gh, rg = decode(grab)
    big_w = w * scale
    big_h = big_w * 3 // 4
    if (gw, gh) != (big_w, big_h):
        sys.stderr.write("window is %dx%d, not %dx%d\n" % (gw, gh, big_w, big_h))
        return 1
    wide = [b"".join(src[3 * x:3 * x + 3] * scale for x in range(w)) for src in rs]
    if big_h == h * scale:
        for y in range(gh):
            want = wide[y // scale]
            if rg[y] != want:
                x = next(i for i in range(len(want)) if want[i] != rg[y][i]) // 3
                sys.stderr.write("window differs at x %d, y %d\n" % (x, y))
                return 1
        return 0
    shown = [False] * h
    last = 0
    for y in range(gh):
        rows = [r for r in allowed_rows(y, h, big_h) if r >= last and rg[y] == wide[r]]
        if not rows:
            sys.stderr.write("window row %d is none of the screen rows %s (in order)\n" %
                             (y, allowed_rows(y, h, big_h)))
            return 1
        last = rows[0]
        shown[last] = True
    for r in range(h):
        if not shown[r] and not any(rg[y] == wide[r] for y in range(gh)
                                    if r in allowed_rows(y, h, big_h)):
            sys.stderr.write("screen row %d is not shown\n" % r)
            return 1
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "same":
        return same(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == "shows":
        return shows(argv[2], argv[3], int(argv[4]))
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
