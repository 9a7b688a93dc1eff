#!/usr/bin/env bash
# Writes the BMP files of tests/data/bmp that another program made: ImageMagick's `convert`.
# All come from one 5 x 3 picture (rows padded by one byte), so the loader's tests know each pixel.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
command -v convert >/dev/null || { echo "needs convert (Debian package imagemagick)" >&2; exit 1; }

picture() {
  printf 'P3\n5 3\n255\n'
  printf '255 0 0  0 255 0  0 0 255  255 255 255  0 0 0\n'
  printf '10 20 30  40 50 60  70 80 90  100 110 120  130 140 150\n'
  printf '1 2 3  250 128 7  0 0 1  9 0 0  200 100 50\n'
}
make() {  # <file> <convert options and output format, writing to standard output>
  local out="$1"
  shift
  picture | convert ppm:- "$@" >"$out"
}

# Loaded: 24-bit files with the 40-, 108- and 124-byte headers.
make im_40_24bit.bmp -type truecolor bmp3:-
make im_108_24bit.bmp -intent Undefined -type truecolor bmp:-
make im_124_24bit.bmp -type truecolor bmp:-
# Loaded on a 32-bit display: alpha as bit fields (8-8-8-8).
make im_124_32bit_alpha.bmp -alpha set -channel A -evaluate set 50% +channel bmp:-
# Loaded on a 16-bit display: bit fields of 5-6-5, 5-5-5 and 4-4-4 with four bits of alpha.
make im_124_16bit.bmp -define bmp:subtype=RGB565 bmp:-
make im_124_16bit_555.bmp -define bmp:subtype=RGB555 bmp:-
make im_124_16bit_4444.bmp -alpha set -define bmp:subtype=ARGB4444 bmp:-
# Refused on a 32-bit display: palettes, run lengths.
make im_124_4bit.bmp -type palette bmp:-
make im_124_rle8.bmp -type palette -compress rle bmp:-
make im_108_1bit.bmp -monochrome bmp:-
