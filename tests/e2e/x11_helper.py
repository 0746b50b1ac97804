#!/usr/bin/env python3
"""What the X11 end-to-end tests cannot do in the shell: read a terminal window's pixels and ask a
terminal for its modes.

  x11_helper.py GEOM cell ROW COL              a digest of one character cell's pixels
  x11_helper.py GEOM blue ROW COL              whether the cell's background is a blue
  x11_helper.py GEOM readable MIN ROW,COL...   whether the glyph of each of those cells has a
                                               contrast of at least MIN:1 with its background
  x11_helper.py GEOM png FILE                  the window as a PNG picture (for a failure's report)
  x11_helper.py numlock                        "on" or "off": NumLock's state
  x11_helper.py probe                          run in a terminal: its answers to mode queries

GEOM is WINDOW:X0:Y0:CW:CH, the window's id, where the first cell starts in it and a cell's size in
pixels. The window is read with xwd, whose dump format is parsed here.
"""
import ctypes
import ctypes.util
import hashlib
import os
import re
import select
import struct
import subprocess
import sys
import termios
import tty
import zlib


class Shot:
    """One xwd dump of a window: its size and a way to read pixel colours as (r, g, b)."""

    def __init__(self, window):
        data = subprocess.run(["xwd", "-silent", "-nobdrs", "-id", window], check=True,
                              stdout=subprocess.PIPE).stdout
        h = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = h[0], h[4], h[5]
        byte_order, bpp, self.stride = h[7], h[11], h[12]
        masks, ncolors = h[14:17], h[19]
        if bpp != 32:
            raise SystemExit("x11_helper: only 32-bit pixels are read, not %d" % bpp)
        self.order = "little" if byte_order == 0 else "big"
        self.shifts = [(m, (m & -m).bit_length() - 1) for m in masks]
        start = header_size + 12 * ncolors
        self.pixels = data[start:start + self.stride * self.height]

    def rgb(self, x, y):
        i = y * self.stride + 4 * x
        p = int.from_bytes(self.pixels[i:i + 4], self.order)
        return tuple(((p & m) >> s) & 0xFF for m, s in self.shifts)

    def region(self, x0, y0, w, h):
        return [self.rgb(x, y) for y in range(y0, min(y0 + h, self.height))
                for x in range(x0, min(x0 + w, self.width))]


def luminance(c):
    """The relative luminance of an sRGB colour, as WCAG 2 defines it for its contrast ratio."""
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4

    r, g, b = (lin(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def cell_colours(shot, geom, row, col):
    """The cell's background (its most common colour) and, of the other pixels, the one of the
    highest contrast with it (the background again when the cell is blank)."""
    _, x0, y0, cw, ch = geom
    pixels = shot.region(x0 + col * cw, y0 + row * ch, cw, ch)
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    bg = max(counts, key=counts.get)
    ink = max(pixels, key=lambda p: contrast(p, bg))
    return bg, ink


def png(shot, path):
    rows = []
    for y in range(shot.height):
        line = bytearray(b"\0")
        for x in range(shot.width):
            line += bytes(shot.rgb(x, y))
        rows.append(bytes(line))

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", shot.width, shot.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 6)))
        f.write(chunk(b"IEND", b""))


# The modes whose state after the editor has gone must be as before it came: the cursor keys and
# the keypad (1, 66), the cursor shown (25), the mouse reports (1000, 1002, 1003, 1006, 1015),
# bracketed paste (2004), Alt and Meta as an ESC prefix (1036, 1039), the alternate screen (1049)
# and synchronized output (2026).
MODES = [1, 25, 66, 1000, 1002, 1003, 1006, 1015, 1036, 1039, 1049, 2004, 2026]


def probe():
    """Asks the terminal (/dev/tty) for the DEC private modes above (DECRQM)
    and the cursor style (DECRQSS for DECSCUSR), then for its attributes (DA1), which every
    terminal answers, so that the answers end there; prints one line per answer: "mode N V" (V as
    DECRQM gives it: 1 set, 2 reset, 0 unknown...) and "cursor-style S". A terminal that answers no
    query of a kind prints no line of it."""
    fd = os.open("/dev/tty", os.O_RDWR)
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        query = "".join("\x1b[?%d$p" % m for m in MODES) + "\x1bP$q q\x1b\\" + "\x1b[c"
        os.write(fd, query.encode())
        got = b""
        while not (b"\x1b[?" in got and got.rstrip(b"\0").endswith(b"c")):
            ready, _, _ = select.select([fd], [], [], 3)
            if not ready:
                break
            got += os.read(fd, 4096)
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    text = got.decode("latin-1")
    for m, v in re.findall(r"\x1b\[\?(\d+);(\d+)\$y", text):
        print("mode", m, v)
    for s in re.findall(r"\x1bP1\$r(\d*) q", text):
        print("cursor-style", s or "0")


def numlock():
    """Whether NumLock is on in the X server of DISPLAY: the lock's modifier (Mod2) in the pointer's
    state. (xdotool, asked for a keypad digit with NumLock off, turns it on to get the digit and
    leaves it on, so the tests set it rather than toggle it.)"""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("x11_helper: cannot open the display")
    window, number, mask = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_uint()
    x11.XQueryPointer(display, x11.XDefaultRootWindow(display), ctypes.byref(window),
                      ctypes.byref(window), ctypes.byref(number), ctypes.byref(number),
                      ctypes.byref(number), ctypes.byref(number), ctypes.byref(mask))
    print("on" if mask.value & 0x10 else "off")


def main(argv):
    if argv[1:2] == ["probe"]:
        probe()
        return
    if argv[1:2] == ["numlock"]:
        numlock()
        return
    window, x0, y0, cw, ch = argv[1].split(":")
    geom = (window, int(x0), int(y0), int(cw), int(ch))
    what, args = argv[2], argv[3:]
    shot = Shot(window)
    if what == "cell":
        row, col = int(args[0]), int(args[1])
        pixels = shot.region(geom[1] + col * geom[3], geom[2] + row * geom[4], geom[3], geom[4])
        print(hashlib.sha1(repr(pixels).encode()).hexdigest()[:16])
    elif what == "readable":
        least, worst = float(args[0]), None
        for cell in args[1:]:
            row, col = cell.split(",")
            bg, ink = cell_colours(shot, geom, int(row), int(col))
            ratio = contrast(bg, ink)
            print("row %s column %s: %.2f:1, #%02x%02x%02x on #%02x%02x%02x"
                  % ((row, col, ratio) + ink + bg))
            worst = ratio if worst is None else min(worst, ratio)
        sys.exit(0 if worst is not None and worst >= least else 1)
    elif what == "blue":
        (r, g, b), _ = cell_colours(shot, geom, int(args[0]), int(args[1]))
        # Every palette's blue, from the classic #0000AA to kitty's #0D73CC.
        sys.exit(0 if b >= 0x80 and b > r + 0x40 and b > g + 0x40 else 1)
    elif what == "png":
        png(shot, args[0])
    else:
        raise SystemExit("x11_helper: unknown command " + what)


if __name__ == "__main__":
    main(sys.argv)
