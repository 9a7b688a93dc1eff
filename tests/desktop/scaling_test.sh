#!/usr/bin/env bash
# On a wide screen the 800 x 600 picture is scaled to the full height with its shape kept, black
# bars at the sides, and pixels repeated, never blended.
. "$(dirname "$0")/lib.sh"
start_x 1280x720

cd "$WORK"
# A 100 x 100 sprite of single black and white pixels, alternating.
convert -size 100x100 pattern:gray50 -type truecolor BMP3:sprite.bmp
start_program probe "$BIN/kurs-tools/desktop_probe" sprite sprite.bmp
find_window Vollbild >/dev/null || fail "no display window: $(cat "$WORK/probe.err")"
wait_until 10 grep -q '^ready$' "$WORK/probe.out" || fail "the probe did not start"

# Scale 720 / 600 = 1.2: the picture covers x 160 to 1119; the sprite x 160 to 279, y 0 to 119.
# Waited for until the screen shows it; the first pixel that differs stays in $MISSED.
scaled() {
  screenshot "$WORK/shot.png" || return 1
  local probe x y want got
  for probe in "100 360 0,0,0" "1200 360 0,0,0" "159 700 0,0,0" "1120 10 0,0,0" \
    "160 700 0,0,255" "1119 10 0,0,255" "300 10 0,0,255" "640 360 0,0,255"; do
    read -r x y want <<<"$probe"
    got="$(pixel "$WORK/shot.png" "$x" "$y")"
    [ "$got" = "$want" ] || { MISSED="pixel ($x, $y) is $got, expected $want"; return 1; }
  done
}
wait_until 10 scaled || fail "$MISSED"
colours="$(convert "$WORK/shot.png" -crop 120x120+160+0 +repage -unique-colors -format '%w' info:)"
[ "$colours" -eq 2 ] || fail "the scaled sprite has $colours colours, not only black and white"

press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
say "ok"
