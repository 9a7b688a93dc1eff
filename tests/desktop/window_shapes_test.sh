#!/usr/bin/env bash
# window_shapes on a real X server: its window at the asked place, both shapes in it after any
# event, and a close through the window manager ending it with status 0.
. "$(dirname "$0")/lib.sh"
start_x 1024x768
need_tools xprop

cd "$WORK"
start_program window_shapes "$BIN/window_shapes"
win="$(find_window "PRIMITIVE OBJEKTE")" || fail "no window: $(cat "$WORK/window_shapes.err")"

# The client area's corner and size, and the frame the window manager put around it.
client_geometry() {
  info="$(xwininfo -id "$win")"
  cx="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  cy="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  cw="$(sed -n 's/.*Width: *//p' <<<"$info")"
  ch="$(sed -n 's/.*Height: *//p' <<<"$info")"
}
# The window manager frames the window, then moves it to its place: waited for.
outside_placed() {
  client_geometry
  extents="$(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
  IFS=, read -r left right top bottom <<<"$extents"
  [ -n "$bottom" ] || { outer="no frame: $(xprop -id "$win" _NET_FRAME_EXTENTS)"; return 1; }
  outer="$((cx - left)),$((cy - top)) $((cw + left + right))x$((ch + top + bottom))"
  [ "$outer" = "200,200 400x400" ]
}
wait_until 10 outside_placed || fail "the window's outside is $outer, not 200,200 400x400"

# Client pixels: inside the disc, inside the square, and the background beside each; the first
# that differs stays in $MISSED.
shapes_in() {
  local shot="$WORK/$1.png" want where got
  screenshot "$shot" || { MISSED="no screenshot"; return 1; }
  for want in "100,100=255,0,0" "20,100=255,0,0" "179,100=255,0,0" "100,20=255,0,0" \
    "100,179=255,0,0" "200,80=0,255,0" "349,229=0,255,0" "275,155=0,255,0" \
    "19,100=240,240,240" "180,100=240,240,240" "22,22=240,240,240" "199,155=240,240,240" \
    "350,155=240,240,240" "275,230=240,240,240" "300,320=240,240,240"; do
    where="${want%=*}"
    got="$(pixel "$shot" $((cx + ${where%,*})) $((cy + ${where#*,})))"
    [ "$got" = "${want#*=}" ] || {
      MISSED="$1: client pixel $where is $got, expected ${want#*=} ($shot)"
      return 1
    }
  done
}
# Waits until the window shows both shapes.
shapes_shown() { wait_until 10 shapes_in "$1" || fail "$MISSED"; }
# A double click on the title bar, made again until `test` holds: on a busy machine the two
# clicks may come too far apart for the window manager to see one.
title_double_click() {
  local attempt
  for attempt in 1 2 3 4 5; do
    xdotool mousemove $((cx + cw / 2)) $((cy - top / 2)) click --repeat 2 --delay 80 1
    wait_until 3 "$@" && return 0
  done
  return 1
}
maximised() { xwininfo -id "$win" | grep -q 'Width: 1024'; }
not_maximised() { ! maximised; }
shapes_shown opened

# Mouse moves, clicks and keys only lead to more passes of the same picture.
xdotool mousemove $((cx + 50)) $((cy + 300)) mousemove $((cx + 60)) $((cy + 310)) click 1
xdotool windowactivate --sync "$win" key a Tab space
sleep 0.3
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "it ended on a mouse move or key"
shapes_shown after_input

# Minimised and restored, the window is repainted and drawn again.
xdotool windowminimize --sync "$win"
xdotool windowactivate --sync "$win"
wait_active "$win" || fail "the window does not come back in front"
shapes_shown restored

# Maximised (a double click on the title bar) the shapes keep their client position; restored,
# the window has its own size again.
normal="$cw"x"$ch"
title_double_click maximised || fail "the window did not maximise"
client_geometry
shapes_shown maximised
title_double_click not_maximised || fail "the window stays maximised"
client_geometry
[ "$cw"x"$ch" = "$normal" ] || fail "restored, the client area is ${cw}x$ch, not $normal"
shapes_shown restored_from_maximised

# Closed by the window manager (Alt+F4): status 0, and the window is gone.
xdotool windowactivate --sync "$win" key alt+F4
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after the close: $(cat "$WORK/window_shapes.err")"
[ ! -s "$WORK/window_shapes.err" ] || fail "it wrote to standard error: $(cat "$WORK/window_shapes.err")"
window_gone "PRIMITIVE OBJEKTE" || fail "the window is still there"
say "ok"
