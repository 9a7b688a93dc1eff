#!/usr/bin/env bash
# greeting on a real X server: its box titled "Hallo" comes up, and Enter or Escape ends it.
. "$(dirname "$0")/lib.sh"
start_x 1024x768

cd "$WORK"
# The box sets its title in a form xdotool's name search does not read; the window tree shows it.
box_id() { xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Hallo": .*/\1/p' | head -n 1; }

# Dismissed by Enter, and once more by Escape: either way the program ends with status 0.
for key in Return Escape; do
  start_program greeting "$BIN/greeting"
  wait_until 10 sh -c "xwininfo -root -tree | grep -q '\"Hallo\": '" ||
    fail "no box titled Hallo: $(cat "$WORK/greeting.err")"
  box="$(box_id)"
  sleep 0.3
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "it ended before the box was dismissed"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  sleep 0.2
  xdotool key "$key"
  program_status 10
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after $key: $(cat "$WORK/greeting.err")"
  wait_until 5 sh -c "! xwininfo -root -tree | grep -q '\"Hallo\": '" || fail "the box stays after $key"
done
say "ok"
