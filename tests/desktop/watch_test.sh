#!/usr/bin/env bash
# ./kurs run sprite_steer --watch with real key presses: the steered lesson's main.cpp changed on
# disk (its background) takes over with the steered copy where it was; a syntax error keeps the old
# program running, names the file and line in the terminal and the window's title; the fix takes
# over; Escape ends the whole watch. In a copy of the project, so that the source stays as it is.
. "$(dirname "$0")/lib.sh"
need_tools inotifywait compare
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
PROJECT="$WORK/project"
. "$(dirname "$0")/watch_lib.sh"
copy_project "$SOURCE" "$PROJECT"
main="$PROJECT/demos/sprite_steer/main.cpp"

start_x 800x600
start_watch "$PROJECT" sprite_steer
win="$(find_window Vollbild 150)" || fail "no display window: $(cat "$WORK/watch.err")"
sleep 0.7
xdotool keydown Right keydown Down
sleep 0.8
xdotool keyup Down
sleep 0.4
xdotool keyup Right
sleep 0.3
screenshot "$WORK/before.png"

# The background from green to blue: the same picture with the new colour.
sed -i 's/ClearDisplay(0, 255, 0);/ClearDisplay(0, 0, 255);/' "$main"
wait_for_takeover 1 || fail "no takeover after the change: $(cat "$WORK/watch.err")"
screenshot "$WORK/blue.png"
convert "$WORK/before.png" -fill '#0000ff' -opaque '#00ff00' "$WORK/blue-expected.png"
differ="$(pixels_differ "$WORK/blue.png" "$WORK/blue-expected.png")"
[ "$differ" = 0 ] || fail "after the change the picture differs in $differ pixels from the steered one in blue"
[ "$(pixel "$WORK/blue.png" 5 590)" = "0,0,255" ] || fail "the background is not blue"

# A syntax error: the old program goes on, the terminal and the title name the file and line.
line="$(grep -n 'int position_y;' "$main" | cut -d: -f1)"
sed -i 's/^int position_y;/int position_y/' "$main"
wait_until 60 grep -q "building sprite_steer failed" "$WORK/watch.out" ||
  fail "the failed build is not reported: $(cat "$WORK/watch.out" "$WORK/watch.err")"
# The compiler finds the missing semicolon at the next declaration, a few lines further on.
at="$(grep -m 1 -oE 'demos/sprite_steer/main.cpp:[0-9]+:[0-9]+: error' "$WORK/watch.err" | cut -d: -f2)"
[ -n "$at" ] && [ "$at" -ge "$line" ] && [ "$at" -le $((line + 4)) ] ||
  fail "the compiler's messages do not name main.cpp near line $line: $(cat "$WORK/watch.err")"
titled() {
  local w
  for w in $(xdotool search --name 'build failed' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "Vollbild [build failed: demos/sprite_steer/main.cpp:$at]" ] && return 0
  done
  return 1
}
wait_until 10 titled || fail "the window's title does not name main.cpp:$at: $(xdotool search --name Vollbild getwindowname %@ 2>&1)"
screenshot "$WORK/still.png"
differ="$(pixels_differ "$WORK/still.png" "$WORK/blue.png")"
[ "$differ" = 0 ] || fail "the old program's picture changed after the failed build ($differ pixels)"

# The fix, with a red background, takes over.
sed -i 's/^int position_y$/int position_y;/; s/ClearDisplay(0, 0, 255);/ClearDisplay(255, 0, 0);/' "$main"
wait_for_takeover 2 || fail "no takeover after the fix: $(cat "$WORK/watch.err")"
screenshot "$WORK/red.png"
convert "$WORK/before.png" -fill '#ff0000' -opaque '#00ff00' "$WORK/red-expected.png"
differ="$(pixels_differ "$WORK/red.png" "$WORK/red-expected.png")"
[ "$differ" = 0 ] || fail "after the fix the picture differs in $differ pixels from the steered one in red"

# Live after the takeovers: the copy moves, and Escape ends the watch.
takes_keys "$WORK/red.png" || fail "the program does not take keys after the takeover"
press Escape
program_status 20
status=$?
[ "$status" -eq 0 ] || fail "the watch ended with status $status: $(cat "$WORK/watch.out" "$WORK/watch.err")"
grep -q "the watch ends" "$WORK/watch.out" || fail "the watch did not end with the lesson: $(cat "$WORK/watch.out")"

# Without a display, each save runs the lesson headless again and writes its frames anew.
out="$PROJECT/out/sprite_steer"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 bash "$PROJECT/kurs" run sprite_steer --watch \
  </dev/null >"$WORK/headless.out" 2>"$WORK/headless.err" &
headless=$!
STARTED_PIDS+=($headless)
wait_until 60 grep -q "watching demos/sprite_steer/" "$WORK/headless.out" ||
  fail "the headless watch did not start: $(cat "$WORK/headless.out" "$WORK/headless.err")"
[ "$(pixel "$out/frame-000002.png" 600 400)" = "255,0,0" ] || fail "the headless frames are not red"
sed -i 's/ClearDisplay(255, 0, 0);/ClearDisplay(0, 0, 255);/' "$main"
wait_until 60 sh -c "[ \"\$(grep -c 'ended with status 0; 301 pictures' '$WORK/headless.out')\" -ge 2 ]" ||
  fail "the headless watch did not run the change: $(cat "$WORK/headless.out" "$WORK/headless.err")"
[ "$(pixel "$out/frame-000002.png" 600 400)" = "0,0,255" ] || fail "the headless frames are not blue after the change"
kill "$headless"
say "ok"
