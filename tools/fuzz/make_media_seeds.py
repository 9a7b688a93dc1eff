#!/usr/bin/env python3
"""Writes the seed files of the PNG and WAV fuzz targets: small valid files of each kind the
decoders read, and broken ones.

usage: make_media_seeds.py <png folder> <wav folder>
"""
import struct
import sys
import zlib
from pathlib import Path


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, colour_type=2, depth=8, interlace=0, palette=None, trns=None, cut=None):
    samples = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    row_bytes = (width * samples * depth + 7) // 8
    # Interlaced files are written with one filter byte a row of the whole image: enough for a
    # seed, and what the decoder makes of it is the fuzzer's business.
    raw = b"".join(bytes([y % 5]) + bytes((y * 31 + i * 7) & 0xFF for i in range(row_bytes))
                   for y in range(height))
    body = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace))
    if palette is not None:
        body += chunk(b"PLTE", bytes(palette))
    if trns is not None:
        body += chunk(b"tRNS", bytes(trns))
    body += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    data = b"\x89PNG\r\n\x1a\n" + body
    return data if cut is None else data[:cut]


def wav(channels=1, bits=16, rate=22050, frames=64, fmt_tag=1, cut=None, data_size=None):
    block = channels * bits // 8
    samples = bytes((i * 13) & 0xFF for i in range(frames * block))
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block, block, bits)
    size = len(samples) if data_size is None else data_size
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", size)
    data = b"RIFF" + struct.pack("<I", 4 + len(body) - 4 + len(samples)) + body + samples
    return data if cut is None else data[:cut]


GREY_PALETTE = [v for i in range(16) for v in (i * 16, i * 16, i * 16)]

PNG_SEEDS = {
    "rgb_8": png(3, 2),
    "rgb_16": png(2, 2, depth=16),
    "rgba_8": png(3, 3, colour_type=6),
    "grey_1": png(9, 2, colour_type=0, depth=1),
    "grey_alpha_16": png(2, 2, colour_type=4, depth=16),
    "palette_4_trns": png(5, 2, colour_type=3, depth=4, palette=GREY_PALETTE, trns=[0, 255, 100]),
    "interlaced_rgb": png(9, 9, interlace=1),
    "cut_in_rows": png(16, 16, cut=60),
    "no_palette": png(2, 2, colour_type=3, depth=8),
}

WAV_SEEDS = {
    "mono_16": wav(),
    "stereo_16": wav(channels=2, rate=48000),
    "mono_8": wav(bits=8, rate=8000),
    "stereo_8": wav(channels=2, bits=8, rate=11025),
    "float": wav(fmt_tag=3, bits=32),
    "cut_in_data": wav(cut=60),
    "data_size_lies": wav(data_size=0x7FFFFFF0),
}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    for folder, seeds, ext in ((sys.argv[1], PNG_SEEDS, "png"), (sys.argv[2], WAV_SEEDS, "wav")):
        Path(folder).mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            Path(folder, f"{name}.{ext}").write_bytes(data)


if __name__ == "__main__":
    main()
