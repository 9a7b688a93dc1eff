#!/usr/bin/env python3
"""Makes the beep of lesson 8 (sound_key): demos/sound_key/files/piep.wav.

Half a second of a 660 Hz square wave that fades out, 8-bit PCM, mono, 8000 samples a second:
4000 bytes of sound, which LoadSound converts to the output's 48000 Hz stereo. The file is kept
in the repository; this script says how it was made.
usage: make_beep.py <out.wav>
"""
import struct
import sys

RATE = 8000
SAMPLES = RATE // 2
PITCH = 660


def sample(i):
    high = (i * PITCH * 2 // RATE) % 2 == 0
    loudness = 100 * (SAMPLES - i) // SAMPLES  # fades from 100 to 0
    return 128 + (loudness if high else -loudness)  # 8-bit samples are unsigned around 128


def main():
    data = bytes(sample(i) for i in range(SAMPLES))
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)  # PCM, mono, 1 byte a sample
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(sys.argv[1], "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
