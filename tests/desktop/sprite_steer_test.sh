#!/usr/bin/env bash
# sprite_steer on a real X server: the cursor keys move the steered copy, "KOLLISION" shows while
# the copies touch, and Escape ends it.
. "$(dirname "$0")/lib.sh"
start_x 800x600

# A 300 x 300 sprite, black (left out) but for a blue square at (20, 20) to (79, 79): the copies
# touch at the start, where the steered one leaves the word's corner free, and no longer at the
# bottom right bound (700, 500).
cd "$WORK"
mkdir files
convert -size 300x300 xc:black -fill '#0000FF' -draw 'rectangle 20,20,79,79' -type TrueColor \
  BMP3:files/sprite.bmp || fail "cannot write the sprite"

start_program sprite_steer "$BIN/sprite_steer"
find_window Vollbild >/dev/null || fail "no display window: $(cat "$WORK/sprite_steer.err")"

# True when a screenshot shows every "x,y=r,g,b" expectation; the first miss stays in $MISSED.
shows() {
  local shot="$WORK/$1.png" want where got
  shift
  screenshot "$shot" || { MISSED="no screenshot"; return 1; }
  for want in "$@"; do
    where="${want%=*}"
    got="$(pixel "$shot" "${where%,*}" "${where#*,}")"
    [ "$got" = "${want#*=}" ] || {
      MISSED="$(basename "$shot"): pixel $where is $got, expected ${want#*=}"
      return 1
    }
  done
}
green=0,255,0 blue=0,0,255 white=255,255,255

# The start: both copies at their places, touching, and the word's white box at the top left.
start=("7,0=$white" "1,4=0,0,0" "50,50=$blue" "250,250=$blue" "400,150=$green" "750,550=$green")
wait_until 30 shows start "${start[@]}" || fail "$MISSED"

# Right and down held until the copy stands at its bound (700, 500), its square's edges on the
# pixel, however slowly the machine runs the passes. Once let go, it stays there.
bottom_right=("7,0=$green" "50,50=$green" "250,250=$blue" "750,550=$blue" "790,590=$green")
xdotool keydown Right keydown Down
wait_until 60 shows bottom_right "${bottom_right[@]}" "719,519=$green" "720,520=$blue" "779,579=$blue" "780,580=$green"
reached=$?
xdotool keyup Right keyup Down
[ "$reached" -eq 0 ] || fail "$MISSED"

# Left and up held until it is back at (0, 0), touching again.
xdotool keydown Left keydown Up
wait_until 60 shows back "7,0=$white" "1,4=0,0,0" "50,50=$blue" "750,550=$green" \
  "19,50=$green" "20,50=$blue" "50,79=$blue" "50,80=$green"
reached=$?
xdotool keyup Left keyup Up
[ "$reached" -eq 0 ] || fail "$MISSED"

press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Escape: $(cat "$WORK/sprite_steer.err")"
say "ok"
