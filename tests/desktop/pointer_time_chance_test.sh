#!/usr/bin/env bash
# The pointer, time and chance on the desktop: a probe that draws with them is driven with real
# mouse moves, clicks and wheel turns while its session is recorded; replayed headless, it sees the
# same pointer, times and numbers pass by pass and ends on the same picture. On a wider screen the
# pointer is still in the display's own pixels, and over the bars beside the picture it is outside.
. "$(dirname "$0")/lib.sh"
need_tools compare
cd "$WORK"

# Waits until the probe has said `what` (its lines are "<pass>: pointer <x> <y> buttons <b> ...").
seen() {
  wait_until 10 grep -q -- "$1" "$WORK/input_probe.out" ||
    fail "the probe never saw \"$1\": $(tail -n 3 "$WORK/input_probe.out") $(cat "$WORK/input_probe.err")"
}
replay() {
  local session="$1" out="$2"
  env -u DISPLAY -u WAYLAND_DISPLAY SPIELKURS_PLATFORM=headless SPIELKURS_INPUT="$session" \
    SPIELKURS_CAPTURE="$out" timeout 60 "$BIN/kurs-tools/input_probe" >"$out.out" 2>"$out.err" ||
    fail "the replay ended with status $?: $(cat "$out.err")"
  # What the program saw, pass by pass: the pointer, the wheel, the time and the numbers drawn.
  diff -u "$WORK/input_probe.out" "$out.out" >"$out.diff" ||
    fail "the replay saw other things than the recording: $(head -n 20 "$out.diff")"
}

# --- On an 800 x 600 screen: the picture at its own size.
start_x 800x600
start_program input_probe env SPIELKURS_RECORD="$WORK/probe.session" "$BIN/kurs-tools/input_probe"
find_window Vollbild >/dev/null || fail "no display window: $(cat "$WORK/input_probe.err")"
xdotool mousemove 400 300
seen ": pointer 400 300 buttons 0 "
xdotool mousedown 1
seen ": pointer 400 300 buttons 1 "
xdotool mousemove 120 80
seen ": pointer 120 80 buttons 1 "
xdotool mouseup 1 mousedown 3
seen ": pointer 120 80 buttons 2 "
xdotool mouseup 3 click 4
seen " wheel 1 time"
xdotool click 5 click 5
seen "buttons 0 wheel -1 time"
xdotool mousemove 700 500
seen ": pointer 700 500 buttons 0 "
xdotool keydown space
seen ": frozen"
xdotool keyup space
screenshot "$WORK/desktop.png"
press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$WORK/input_probe.err")"
for word in '^seed -\?[0-9]' ' pointer 400 300$' ' pointer 120 80 1$' ' pointer 120 80 2$' \
  ' wheel 1$' ' time [0-9]'; do
  grep -q -- "$word" probe.session || fail "no \"$word\" in the session: $(cat probe.session)"
done
replay "$WORK/probe.session" "$WORK/replay"
differ="$(pixels_differ "$WORK/desktop.png" "$WORK/replay/final.png")"
[ "$differ" = 0 ] || fail "the replay's last picture differs from the desktop's in $differ pixels"

kill "${STARTED_PIDS[@]}" 2>/dev/null
wait "${STARTED_PIDS[@]}" 2>/dev/null
STARTED_PIDS=()
rm -f "$WORK/displayfd"

# --- On a 1280 x 800 screen: the picture scaled to 1066 x 800 with bars of 107 pixels beside it.
start_x 1280x800
start_program input_probe env SPIELKURS_RECORD="$WORK/wide.session" "$BIN/kurs-tools/input_probe"
find_window Vollbild >/dev/null || fail "no display window: $(cat "$WORK/input_probe.err")"
xdotool mousemove 640 400
seen ": pointer 400 300 buttons 0 "
xdotool mousemove 1172 799
seen ": pointer 799 599 buttons 0 "
xdotool mousemove 107 0
seen ": pointer 0 0 buttons 0 "
xdotool mousemove 50 400 mousedown 1
seen ": pointer -1 -1 buttons 0 "
xdotool mouseup 1
press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status on the wide screen: $(cat "$WORK/input_probe.err")"
grep -q ' pointer-out$' wide.session || fail "no pointer-out in the session: $(cat wide.session)"
replay "$WORK/wide.session" "$WORK/wide"
say "ok"
