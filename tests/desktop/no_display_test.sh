#!/usr/bin/env bash
# Without any display: the start-up fails cleanly, its messages go to standard error as one line
# each (no box can be shown), status 1, and nothing waits.
. "$(dirname "$0")/lib.sh"
# On a console with a graphics device the program would rightly take the screen.
ls /dev/dri/card* >/dev/null 2>&1 && skip "this machine has a graphics device of its own"

cd "$WORK"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$BIN/blank_screen" \
  >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" -ne 124 ] || fail "blank_screen waited without a display"
[ "$status" -eq 1 ] || fail "exit status $status: $(cat "$WORK/err")"
# Both the sprite system and the keyboard fail, each with its message.
[ "$(grep -cx 'Fehler: Konnte dx nicht finden' "$WORK/err")" -eq 2 ] ||
  fail "expected the message twice on standard error, got: $(cat "$WORK/err")"

# A box asked for without a display: the same one line, result 0.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$BIN/kurs-tools/desktop_probe" message $'Gr\xfc\xdfe' \
  $'Zeile 1\nZeile 2' >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" -eq 0 ] || fail "message without display: exit status $status"
grep -qx 'result 0' "$WORK/out" || fail "message without display gave $(cat "$WORK/out")"
[ "$(cat "$WORK/err")" = "Grüße: Zeile 1 Zeile 2" ] || fail "message without display wrote: $(cat "$WORK/err")"
say "ok"
