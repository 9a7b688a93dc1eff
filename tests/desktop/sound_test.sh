#!/usr/bin/env bash
# Sounds on the desktop: with SDL's audio (its dummy driver under Xvfb) a program that plays sound
# every few passes runs and ends on Escape as any other; without a sound device it says so once on
# standard error, and runs and ends all the same.
. "$(dirname "$0")/lib.sh"
start_x 1280x720
cd "$WORK"
# A tenth of a second of a tone, 16-bit mono at 22050 Hz.
python3 - <<'PY'
import math, struct
frames = [int(8000 * math.sin(i / 10)) for i in range(2205)]
data = struct.pack("<%dh" % len(frames), *frames)
fmt = struct.pack("<HHIIHH", 1, 1, 22050, 44100, 2, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
open("ton.wav", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY

for driver in dummy none-such; do
  start_program "$driver" env SDL_AUDIODRIVER="$driver" "$BIN/kurs-tools/desktop_probe" sound ton.wav
  wait_until 20 grep -q '^ready' "$WORK/$driver.out" || fail "$driver: no display: $(cat "$WORK/$driver.err")"
  find_window Vollbild >/dev/null || fail "$driver: no display window"
  wait_until 10 grep -qx 'loaded 1' "$WORK/$driver.out" || fail "$driver: the sound did not load: $(cat "$WORK/$driver.out")"
  # Some passes of sound (each 20th plays it again over itself) before the end.
  wait_until 20 grep -qx 'played 3' "$WORK/$driver.out" || fail "$driver: the passes did not go on"
  press Escape
  program_status 10
  status=$?
  [ "$status" -eq 0 ] || fail "$driver: exit status $status: $(cat "$WORK/$driver.err")"
done
[ ! -s "$WORK/dummy.err" ] || fail "dummy: it wrote to standard error: $(cat "$WORK/dummy.err")"
[ "$(wc -l <"$WORK/none-such.err")" -eq 1 ] &&
  grep -q '^spielkurs: no sound device (.*): sounds are not played$' "$WORK/none-such.err" ||
  fail "none-such: expected one line about the missing device, got: $(cat "$WORK/none-such.err")"
say "ok"
