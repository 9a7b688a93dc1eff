#!/usr/bin/env python3
"""Draws the ship of lesson 9 (png_lines): demos/png_lines/files/schiff.png.

A small rocket, 32 x 32 pixels, pointing up. The ground around it is transparent (alpha 0) and
coloured, to show that the alpha, not the colour, makes it the key. The file is kept in the
repository; this script says how it was made.
usage: draw_ship.py <out.png>
"""
import struct
import sys
import zlib

SIZE = 32
HULL = (220, 220, 235)
WINDOW = (40, 120, 250)
FLAME = (255, 150, 0)
FINS = (200, 40, 40)
GROUND = (255, 0, 255)  # the PNG's transparent ground: never seen


def colour(x, y):
    """The pixel at (x, y), or None where the ground shows."""
    cx = x + 0.5 - 16
    if 2 <= y < 26 and abs(cx) <= min(6, (y - 2) * 0.6 + 0.5):
        if (x + 0.5 - 16) ** 2 + (y + 0.5 - 13) ** 2 <= 3**2:
            return WINDOW
        return HULL
    if 18 <= y < 28 and 6 < abs(cx) <= 6 + (y - 18) * 0.5:
        return FINS
    if 26 <= y < 31 and abs(cx) <= 4 - (y - 26) * 0.8:
        return FLAME
    return None


def write_png(path, size, colour_at):
    """An 8-bit RGBA PNG of `size` (width, height): colour_at(x, y), or the transparent ground."""
    width, height = size
    rows = b""
    for y in range(height):
        rows += b"\0"  # no filter
        for x in range(width):
            c = colour_at(x, y)
            rows += bytes(GROUND + (0,)) if c is None else bytes(c + (255,))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    write_png(sys.argv[1], (SIZE, SIZE), colour)
