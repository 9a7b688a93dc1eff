#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora: for the decoder, small valid files of every accepted layout and
broken ones; with --draw, for the drawing target, files that load followed by choosing bytes.

usage: make_seeds.py [--draw] <folder>
"""
import random
import struct
import sys
from pathlib import Path


def bmp(width, height, bits=24, header_size=40, compression=0, offset=None, rows=None,
        signature=b"BM", cut=None):
    offset = 14 + header_size if offset is None else offset
    stored = abs(height) if rows is None else rows
    row_bytes = (max(width, 0) * bits + 31) // 32 * 4
    pixels = bytes((r * 37 + i * 11 + 1) & 0xFF for r in range(stored) for i in range(row_bytes))
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, 0, 0)
    info = (info + bytes(max(header_size - len(info), 0)))[:max(header_size, 0)]
    body = info + bytes(max(offset - 14 - len(info), 0)) + pixels
    data = signature + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body
    return data if cut is None else data[:cut]


SEEDS = {
    # Files that load.
    "valid_24_3x2": bmp(3, 2),
    "valid_24_1x1": bmp(1, 1),
    "valid_24_5x3_padded": bmp(5, 3),
    "valid_32_2x2": bmp(2, 2, bits=32),
    "valid_16_3x2": bmp(3, 2, bits=16),
    "valid_top_down": bmp(4, -3),
    "valid_v4_header": bmp(2, 2, header_size=108),
    "valid_v5_header": bmp(2, 2, header_size=124),
    "valid_gap_before_pixels": bmp(2, 2, offset=200),
    # Files that are refused.
    "cut_signature": bmp(3, 2, cut=1),
    "cut_file_header": bmp(3, 2, cut=14),
    "cut_info_header": bmp(3, 2, cut=30),
    "cut_last_row": bmp(3, 2, cut=14 + 40 + 12 + 5),
    "no_signature": bmp(3, 2, signature=b"MB"),
    "core_header": bmp(3, 2, header_size=12),
    "huge_header_size": bmp(3, 2)[:14]
    + struct.pack("<I", 0xFFFFFFFF) + bmp(3, 2)[18:],
    "offset_past_end": bmp(3, 2, offset=100000, rows=0),
    "offset_in_header": bmp(3, 2, offset=20),
    "width_zero": bmp(0, 2),
    "height_zero": bmp(3, 0),
    "width_negative": bmp(-3, 2),
    "height_min_int": bmp(3, -2147483648, rows=1),
    "tall_40000": bmp(1, 40000, rows=1),
    "product_overflows": bmp(65536, 65536, rows=0),
    "claims_huge_image": bmp(30000, 30000, rows=0),
    "bits_1": bmp(8, 2, bits=1),
    "bits_4": bmp(4, 2, bits=4),
    "bits_8": bmp(4, 2, bits=8),
    "rle8": bmp(4, 2, bits=8, compression=1),
    "bitfields": bmp(2, 2, bits=32, compression=3),
}


# Sprites of the sizes where drawing meets the display's edges: small ones, ones wider or higher
# than the display, one of the display's own size in 16 bits.
DRAW_IMAGES = {
    "24_3x2": (bmp(3, 2), 0),
    "24_40x30": (bmp(40, 30), 0),
    "24_1000x2": (bmp(1000, 2), 0),
    "24_1x700": (bmp(1, 700), 0),
    "24_top_down_7x5": (bmp(7, -5), 1),
    "32_9x4": (bmp(9, 4, bits=32), 0),
    "16_5x3": (bmp(5, 3, bits=16), 1),
    "16_810x3": (bmp(810, 3, bits=16), 1),
}


def draw_seeds():
    """Each image with a few runs of choosing bytes (any bytes choose something; the first one's
    lowest bit picks the 16-bit display)."""
    rng = random.Random(1)
    seeds = {}
    for name, (image, depth16) in DRAW_IMAGES.items():
        for n in range(3):
            choices = bytearray(rng.randrange(256) for _ in range(rng.randrange(24, 160)))
            choices[0] = (choices[0] & ~1) | (depth16 if n < 2 else 1 - depth16)
            seeds[f"draw_{name}_{n}"] = image + bytes(choices)
    return seeds


def main():
    args = sys.argv[1:]
    draw = "--draw" in args
    args = [a for a in args if a != "--draw"]
    if len(args) != 1:
        sys.exit(__doc__.strip())
    out = Path(args[0])
    out.mkdir(parents=True, exist_ok=True)
    seeds = draw_seeds() if draw else SEEDS
    for name, data in seeds.items():
        (out / f"{name}.bmp").write_bytes(data)
    print(f"{len(seeds)} seed files in {out}")


if __name__ == "__main__":
    main()
