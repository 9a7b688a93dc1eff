#!/usr/bin/env python3
"""Draws the pictures and sounds of lesson 10 (catch_game) into demos/catch_game/files/.

korb.png: a basket, 64 x 32 pixels; stern.png: a star, 24 x 24; in both the ground is transparent
(alpha 0). fang.wav: a short rising blip for a caught star; weg.wav: a short falling tone for a
lost one (8-bit PCM, mono, 8000 samples a second). The files are kept in the repository; this
script says how they were made.
usage: draw_catch.py <files dir>
"""
import os
import struct
import sys

from draw_ship import write_png


def basket(x, y):
    if y < 4:
        return (150, 90, 40) if 2 <= x < 62 else None  # the rim
    inset = (y - 4) // 4
    if x < 4 + inset or x >= 60 - inset:
        return None
    if (x + y) % 8 < 2 or y % 8 == 0:
        return (120, 70, 30)  # the weave
    return (200, 140, 70)


def star(x, y):
    cx, cy = x + 0.5 - 12, y + 0.5 - 12
    r = (cx * cx + cy * cy) ** 0.5
    if r <= 4.5:
        return (255, 255, 200)
    if abs(cx) + abs(cy) * 2.2 <= 11 or abs(cx) * 2.2 + abs(cy) <= 11:
        return (255, 210, 0)
    return None


def tone(path, start_pitch, end_pitch, samples):
    rate = 8000
    data = bytearray()
    phase = 0.0
    for i in range(samples):
        pitch = start_pitch + (end_pitch - start_pitch) * i / samples
        phase += pitch / rate
        loudness = 90 * (samples - i) // samples
        data.append(128 + (loudness if phase % 1 < 0.5 else -loudness))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + bytes(data)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    out = sys.argv[1]
    for name, size, colour in (("korb", (64, 32), basket), ("stern", (24, 24), star)):
        write_png(os.path.join(out, name + ".png"), size, colour)
    tone(os.path.join(out, "fang.wav"), 600, 1200, 1200)
    tone(os.path.join(out, "weg.wav"), 400, 150, 2400)
