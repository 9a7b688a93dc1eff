#!/usr/bin/env bash
# The X server goes away under a running lesson: it ends at once with a clear message, no hang.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
mkdir -p files
"$BIN/kurs-tools/make_images" files || fail "make_images failed"
for lesson in blank_screen sprite_anim; do
  start_x 1024x768
  start_program "$lesson" "$BIN/$lesson"
  find_window Vollbild >/dev/null || fail "$lesson: no display window: $(cat "$WORK/$lesson.err")"
  sleep 0.5
  kill "$XVFB_PID"
  program_status 10
  status=$?
  [ "$status" -eq 1 ] || fail "$lesson: exit status $status once the X server went away"
  # The next server starts once this one is through its ending, its socket file removed.
  wait "$XVFB_PID" 2>/dev/null
  grep -q "the connection to the display was lost" "$WORK/$lesson.err" ||
    fail "$lesson: no clear message: $(cat "$WORK/$lesson.err")"
done
say "ok"
