#!/usr/bin/env python3
"""Draws the starter image of a new full-screen lesson: fullscreen/files/ball.bmp.

A red ball with a light spot, 64 x 64 pixels, on black: black is the key colour that
DrawSpriteKeyed leaves out. The file is kept in the repository; this script says how it was made.
usage: draw_ball.py <out.bmp>
"""
import struct
import sys

SIZE = 64
BALL = (230, 60, 40)  # the starter test looks for this colour at the ball's centre
SPOT = (255, 200, 180)


def colour(x, y):
    cx, cy = x + 0.5, y + 0.5
    if (cx - 24) ** 2 + (cy - 22) ** 2 <= 7**2:
        return SPOT
    if (cx - 32) ** 2 + (cy - 32) ** 2 <= 28**2:
        return BALL
    return (0, 0, 0)


def main():
    rows = []
    for y in reversed(range(SIZE)):  # BMP rows go from the bottom up
        rows.append(b"".join(bytes((b, g, r)) for r, g, b in (colour(x, y) for x in range(SIZE))))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(sys.argv[1], "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main()
