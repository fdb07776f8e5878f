#!/usr/bin/python3
"""Small X11 helpers for the window test, on python3-xlib.

  xwin.py close WINDOW_ID        send the window the close request a desktop sends
                                 (a WM_DELETE_WINDOW client message)
  xwin.py grab WINDOW_ID OUT.png write what the window shows as an RGB PNG
"""
import struct
import sys
import zlib

from Xlib import X, display, protocol


def close(d, win_id):
    win = d.create_resource_object("window", win_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    ev = protocol.event.ClientMessage(
        window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(ev, event_mask=X.NoEventMask)
    d.flush()
    d.sync()


def write_png(path, w, h, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def grab(d, win_id, path):
    # Read the window's area off the root window: a window that reaches past the
    # screen's edge cannot be read by itself.
    win = d.create_resource_object("window", win_id)
    root = d.screen().root
    geo = win.get_geometry()
    origin = root.translate_coords(win, 0, 0)  # the window's corner on the screen
    wx, wy = origin.x, origin.y
    rw, rh = d.screen().width_in_pixels, d.screen().height_in_pixels
    x0, y0 = max(0, -wx), max(0, -wy)
    w = min(geo.width, rw - wx) - x0
    h = min(geo.height, rh - wy) - y0
    img = root.get_image(wx + x0, wy + y0, w, h, X.ZPixmap, 0xFFFFFFFF)
    data = img.data
    if isinstance(data, str):
        data = data.encode("latin-1")
    stride = len(data) // h
    rows = []
    for y in range(h):
        line = data[y * stride:y * stride + w * 4]
        # 32-bit pixels, blue green red pad: keep red, green, blue.
        rgb = bytearray(w * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    write_png(path, w, h, rows)


def main(argv):
    if len(argv) < 3 or argv[1] not in ("close", "grab"):
        sys.stderr.write(__doc__)
        return 2
    d = display.Display()
    win_id = int(argv[2], 0)
    if argv[1] == "close":
        close(d, win_id)
    else:
        grab(d, win_id, argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
