#!/usr/bin/env bash
# blank_screen on a real X server: black full screen, no cursor, Escape ends it and gives it back.
. "$(dirname "$0")/lib.sh"
start_x 1280x720

# The bare X server's root window is patterned, so a black screen is the program's doing.
screenshot "$WORK/before.png"
[ "$(brightest "$WORK/before.png")" -gt 0 ] || fail "the empty screen is already black"
xdotool mousemove 640 360

cd "$WORK"
start_program blank_screen "$BIN/blank_screen"
win="$(find_window Vollbild)" || fail "no display window: $(cat "$WORK/blank_screen.err")"
# The window is made full screen and painted black once it is up: both are waited for.
geometry_is() { xdotool getwindowgeometry "$1" | grep -q "Geometry: $2"; }
wait_until 10 geometry_is "$win" 1280x720 ||
  fail "the display window does not fill the screen: $(xdotool getwindowgeometry "$win")"
black() { screenshot "$WORK/running.png" && [ "$(brightest "$WORK/running.png")" -eq 0 ]; }
wait_until 10 black || fail "the screen is not all black (running.png)"
if [ -x "$BIN/kurs-tools/cursor_probe" ]; then
  cursor="$("$BIN/kurs-tools/cursor_probe")"
  [[ "$cursor" == hidden* ]] || fail "the mouse cursor shows over the display: $cursor"
fi

press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Escape: $(cat "$WORK/blank_screen.err")"
[ ! -s "$WORK/blank_screen.err" ] || fail "it wrote to standard error: $(cat "$WORK/blank_screen.err")"

# The desktop is back: the window is gone, the pattern shows, the cursor too.
window_gone Vollbild || fail "the display window is still there"
screenshot "$WORK/after.png"
[ "$(brightest "$WORK/after.png")" -gt 0 ] || fail "the screen stays black after the end"
if [ -x "$BIN/kurs-tools/cursor_probe" ]; then
  cursor="$("$BIN/kurs-tools/cursor_probe")"
  [[ "$cursor" == visible* ]] || fail "the mouse cursor did not come back: $cursor"
fi

# Windowed: a plain window of the display's size, the rest of the desktop left as it was.
start_program windowed env SPIELKURS_WINDOWED=1 "$BIN/blank_screen"
win="$(find_window Vollbild)" || fail "windowed: no display window: $(cat "$WORK/windowed.err")"
wait_until 10 geometry_is "$win" 800x600 ||
  fail "windowed: the window is not 800 x 600: $(xdotool getwindowgeometry "$win")"
window_black() { import -window "$win" "$WORK/window.png" && [ "$(brightest "$WORK/window.png")" -eq 0 ]; }
wait_until 10 window_black || fail "windowed: the window is not all black"
screenshot "$WORK/desktop.png"
[ "$(brightest "$WORK/desktop.png")" -gt 0 ] || fail "windowed: the whole screen went black"
xdotool windowactivate --sync "$win" 2>/dev/null
press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "windowed: exit status $status after Escape"
say "ok"
