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
        signature=b"BM", cut=None, masks=()):
    """masks: the bit fields at byte 54, after a 40-byte header or inside a longer one."""
    offset = 14 + max(header_size, 40 + 4 * len(masks)) if offset is None else offset
    stored = abs(height) if rows is None else rows
    row_bytes = (max(width, 0) * bits + 31) // 32 * 4
    pixels = bytes((r * 37 + i * 11 + 1) & 0xFF for r in range(stored) for i in range(row_bytes))
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, 0, 0)
    info = (info + bytes(max(header_size - len(info), 0)))[:max(header_size, 0)]
    if masks:
        fields = struct.pack(f"<{len(masks)}I", *masks)
        info = info[:40].ljust(40, b"\0") + fields + info[40 + len(fields):]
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
    "bitfields_no_masks": bmp(2, 2, bits=32, compression=3),
    # Bit fields: the plain masks, others of each depth, with alpha, and ones that are refused.
    "fields_32_plain": bmp(3, 2, bits=32, compression=3, masks=(0xFF0000, 0xFF00, 0xFF)),
    "fields_32_alpha": bmp(3, 2, bits=32, compression=6,
                           masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
    "fields_32_rgba_v5": bmp(3, 2, bits=32, compression=3, header_size=124,
                             masks=(0xFF000000, 0xFF0000, 0xFF00, 0xFF)),
    "fields_32_10bit": bmp(3, 2, bits=32, compression=3, masks=(0x3FF00000, 0xFFC00, 0x3FF)),
    "fields_16_565": bmp(3, 2, bits=16, compression=3, masks=(0xF800, 0x7E0, 0x1F)),
    "fields_16_555": bmp(3, 2, bits=16, compression=3, masks=(0x7C00, 0x3E0, 0x1F)),
    "fields_16_4444": bmp(3, 2, bits=16, compression=6, masks=(0xF00, 0xF0, 0xF, 0xF000)),
    "fields_gap": bmp(3, 2, bits=32, compression=3, masks=(0xF0F000, 0xF00, 0xFF)),
    "fields_shared": bmp(3, 2, bits=32, compression=3, masks=(0xFF0000, 0xFFFF00, 0xFF)),
    "fields_beyond_16": bmp(3, 2, bits=16, compression=3, masks=(0x1F800, 0x7E0, 0x1F)),
    "fields_24": bmp(3, 2, bits=24, compression=3, masks=(0xFF0000, 0xFF00, 0xFF)),
    "fields_cut": bmp(3, 2, bits=32, compression=3, masks=(0xFF0000, 0xFF00, 0xFF), cut=60),
}


# The display depths by the first choosing byte's two lowest bits, as the drawing target reads them.
DEPTHS = {32: 0, 16: 1, 8: 2, 4: 3}

# Sprites of the sizes where drawing meets the display's edges: small ones, ones wider or higher
# than the display, one of the display's own size in 16 bits; the indexed depths' own files; bit
# fields. Each with the display depth it loads on.
DRAW_IMAGES = {
    "24_3x2": (bmp(3, 2), 32),
    "24_40x30": (bmp(40, 30), 32),
    "24_1000x2": (bmp(1000, 2), 32),
    "24_1x700": (bmp(1, 700), 32),
    "24_top_down_7x5": (bmp(7, -5), 16),
    "32_9x4": (bmp(9, 4, bits=32), 32),
    "16_5x3": (bmp(5, 3, bits=16), 16),
    "16_810x3": (bmp(810, 3, bits=16), 16),
    "8_6x5": (bmp(6, 5, bits=8), 8),
    "8_810x2": (bmp(810, 2, bits=8), 8),
    "8_top_down_3x7": (bmp(3, -7, bits=8), 8),
    "4_5x3": (bmp(5, 3, bits=4), 4),
    "4_1x650": (bmp(1, 650, bits=4), 4),
    "fields_32_alpha_9x4": (bmp(9, 4, bits=32, compression=6,
                                masks=(0xFF, 0xFF00, 0xFF0000, 0xFF000000)), 32),
    "fields_16_565_7x3": (bmp(7, 3, bits=16, compression=3, masks=(0xF800, 0x7E0, 0x1F)), 16),
}

# A second depth for the third seed of each image: where it does not load (a 24-bit file loads on
# both 32 and 16 bits).
OTHER_DEPTH = {32: 16, 16: 32, 8: 4, 4: 8}


def draw_seeds():
    """Each image with a few runs of choosing bytes (any bytes choose something; the first one's
    two lowest bits pick the display depth)."""
    rng = random.Random(1)
    seeds = {}
    for name, (image, depth) in DRAW_IMAGES.items():
        for n in range(3):
            choices = bytearray(rng.randrange(256) for _ in range(rng.randrange(24, 160)))
            chosen = depth if n < 2 else OTHER_DEPTH[depth]
            choices[0] = (choices[0] & ~3) | DEPTHS[chosen]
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
