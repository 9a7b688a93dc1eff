#!/usr/bin/env bash
# A session recorded on the desktop with real key presses and window events replays on the
# headless platform to the same pictures: sprite_steer with held keys, both arrows together and a
# switch away and back; window_shapes with the mouse, keys, minimising, maximising and a close.
. "$(dirname "$0")/lib.sh"
need_tools xlogo compare
cd "$WORK"
mkdir -p files
"$BIN/kurs-tools/make_images" files >/dev/null || fail "make_images failed"

# The last line of a session: how many snapshots and flips the run made.
counts() { tail -n 1 "$1"; }
replay() {
  local lesson="$1" session="$2" out="$3"
  env -u DISPLAY -u WAYLAND_DISPLAY SPIELKURS_PLATFORM=headless SPIELKURS_INPUT="$session" \
    SPIELKURS_CAPTURE="$out" SPIELKURS_RECORD="$out.replayed" timeout 60 "$BIN/$lesson" \
    >"$out.out" 2>"$out.err" ||
    fail "$lesson: the replay ended with status $?: $(cat "$out.err"); the session: $(cat "$session")"
}

# --- sprite_steer, full screen on an 800 x 600 screen: the picture at its own size.
start_x 800x600
start_program sprite_steer env SPIELKURS_RECORD="$WORK/steer.session" "$BIN/sprite_steer"
win="$(find_window Vollbild)" || fail "no display window: $(cat "$WORK/sprite_steer.err")"
sleep 0.7
xdotool keydown Right keydown Down
sleep 1
xdotool keyup Down keydown Left
sleep 0.5
xdotool keyup Right
sleep 0.4
xdotool keyup Left
# Away and back.
xlogo -geometry 200x200+10+10 &
STARTED_PIDS+=($!)
other="$(find_window xlogo)" || fail "xlogo did not start"
xdotool windowactivate --sync "$other" || fail "cannot activate xlogo"
sleep 0.8
# Openbox may still be iconifying the display when asked: ask again until it is back in front.
win="$(find_window Vollbild 2>/dev/null || xwininfo -root -tree | grep -F '"Vollbild": (' | grep -o '0x[0-9a-f]*' | head -n 1)"
wait_until 5 sh -c "xdotool windowactivate --sync $win 2>/dev/null; [ \"\$(xdotool getactivewindow)\" = $((win)) ]" ||
  fail "cannot activate the display window: active $(xdotool getactivewindow 2>&1), $(xwininfo -root -tree | grep Vollbild)"
sleep 0.8
press Down
sleep 0.5
screenshot "$WORK/desktop.png"
press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "sprite_steer: exit status $status: $(cat "$WORK/sprite_steer.err")"
grep -q ' focus-lost' steer.session || fail "the switch away is not in the session: $(cat steer.session)"
grep -q ' down 205$' steer.session && grep -q ' down 203$' steer.session ||
  fail "the keys are not in the session: $(cat steer.session)"

replay sprite_steer "$WORK/steer.session" "$WORK/steer"
differ="$(pixels_differ "$WORK/desktop.png" "$WORK/steer/final.png")"
[ "$differ" = 0 ] || fail "sprite_steer: the replay's last picture differs from the desktop's in $differ pixels"
recorded="$(counts "$WORK/steer.session")" replayed="$(counts "$WORK/steer.replayed")"
[ "$recorded" = "$replayed" ] || fail "sprite_steer: recorded \"$recorded\", replayed \"$replayed\""
kill "${STARTED_PIDS[@]}" 2>/dev/null
wait "${STARTED_PIDS[@]}" 2>/dev/null
STARTED_PIDS=()
rm -f "$WORK/displayfd"

# --- window_shapes in a window of its own.
start_x 1024x768
start_program window_shapes env SPIELKURS_RECORD="$WORK/shapes.session" "$BIN/window_shapes"
win="$(find_window "PRIMITIVE OBJEKTE")" || fail "no window: $(cat "$WORK/window_shapes.err")"
# The window manager frames the window, then moves it to its place (200, 200): waited for.
placed() {
  local info left right top bottom
  info="$(xwininfo -id "$win")"
  cx="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  cy="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  IFS=, read -r left right top bottom <<<"$(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
  [ -n "$bottom" ] && [ $((cx - left)) -eq 200 ] && [ $((cy - top)) -eq 200 ]
}
wait_until 10 placed || fail "the window is not at its place: $cx,$cy"
xdotool mousemove $((cx + 50)) $((cy + 300)) mousemove $((cx + 70)) $((cy + 310)) click 1
xdotool windowactivate --sync "$win" key a Tab
sleep 0.3
xdotool windowminimize --sync "$win"
sleep 0.3
xdotool windowactivate --sync "$win"
wait_active "$win" || fail "the window does not come back in front"
# A double click on the title bar maximises; on a busy machine its two clicks may come too far
# apart for the window manager to see one, so it is made again until the window is maximised.
maximised() { xwininfo -id "$win" | grep -q 'Width: 1024'; }
for attempt in 1 2 3 4 5; do
  xdotool mousemove $((cx + 150)) $((cy - 10)) click --repeat 2 --delay 80 1
  wait_until 3 maximised && break
done
maximised || fail "the window did not maximise"
sleep 0.5
xdotool mousemove 500 10 click --repeat 2 --delay 80 1
sleep 0.8
import -window "$win" "$WORK/shapes_desktop.png"
xdotool windowactivate --sync "$win" key alt+F4
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "window_shapes: exit status $status: $(cat "$WORK/window_shapes.err")"
for word in mouse-move button-down key-down minimize maximize restore close; do
  grep -q "^event $word" shapes.session || fail "no \"event $word\" in the session: $(cat shapes.session)"
done

replay window_shapes "$WORK/shapes.session" "$WORK/shapes"
last="$(ls "$WORK/shapes" | grep '^window-[0-9]' | sort | tail -n 1)"
convert "$WORK/shapes_desktop.png" -crop 384x361+0+0 +repage "$WORK/desktop_part.png"
convert "$WORK/shapes/$last" -crop 384x361+0+0 +repage "$WORK/replay_part.png"
differ="$(pixels_differ "$WORK/desktop_part.png" "$WORK/replay_part.png")"
[ "$differ" = 0 ] || fail "window_shapes: the replay's last picture differs from the desktop's in $differ pixels"
grep -q '^# end after' "$WORK/shapes.session" || fail "the session has no last line"
say "ok"
