#!/usr/bin/env bash
# A program of windows only reads the keyboard too: real key presses in its window arrive in the
# keyboard snapshot under their keyboard codes, as they do for the display.
. "$(dirname "$0")/lib.sh"
start_x 1024x768

cd "$WORK"
start_program probe "$BIN/kurs-tools/desktop_probe" window-keys
win="$(find_window Fenster)" || fail "no window: $(cat "$WORK/probe.err")"
wait_until 10 grep -q '^ready$' "$WORK/probe.out" || fail "the probe did not start"
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool windowfocus --sync "$win" 2>/dev/null
for entry in "a 30" "space 57" "Up 200"; do
  read -r name code <<<"$entry"
  press "$name"
  wait_until 5 grep -qx "up $code" "$WORK/probe.out" ||
    fail "$name: the snapshots showed $(tr '\n' ' ' <"$WORK/probe.out")"
  grep -qx "down $code" "$WORK/probe.out" || fail "$name: never seen down"
done
press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Escape: $(cat "$WORK/probe.err")"
say "ok"
