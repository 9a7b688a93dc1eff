#!/usr/bin/env bash
# The user ends a full-screen program from outside: Ctrl+C or a termination signal in the
# terminal, or the window manager's close (Alt+F4). Each runs the ordinary ending: status 0,
# display window gone, cursor back.
. "$(dirname "$0")/lib.sh"
start_x 1024x768

cd "$WORK"
# Ends the program started last in `how` (a signal name, or "close") and checks the ending.
end_from_outside() {
  local name="$1" how="$2" win pid
  win="$(find_window Vollbild)" || fail "$name: no display window: $(cat "$WORK/$name.err")"
  [ "$name" = blank_screen ] || wait_until 10 grep -q '^ready$' "$WORK/$name.out" ||
    fail "$name: the program did not start"
  sleep 0.5
  if [ "$how" = close ]; then
    xdotool key alt+F4
  else
    pid="$(pgrep -P "$PROGRAM_PID")" || fail "$name: no process under timeout"
    kill -s "$how" "$pid"
  fi
  program_status 5
  local status=$?
  [ "$status" -eq 0 ] || fail "$name, $how: exit status $status: $(cat "$WORK/$name.err")"
  [ ! -s "$WORK/$name.err" ] || fail "$name, $how: wrote to standard error: $(cat "$WORK/$name.err")"
  ! grep -q '^frames' "$WORK/$name.out" 2>/dev/null ||
    fail "$name, $how: the program's own ending ran, not the runtime's"
  window_gone Vollbild || fail "$name, $how: the display window is still there"
  if [ -x "$BIN/kurs-tools/cursor_probe" ]; then
    [[ "$("$BIN/kurs-tools/cursor_probe")" == visible* ]] || fail "$name, $how: the cursor did not come back"
  fi
  return 0
}

# blank_screen never processes messages: the signal alone must end it.
for sig in INT TERM HUP; do
  start_program blank_screen "$BIN/blank_screen"
  end_from_outside blank_screen "$sig"
done
# A presenting program, ended while it waits in the flip, and by the close request.
for how in INT TERM close; do
  start_program probe "$BIN/kurs-tools/desktop_probe" keys
  end_from_outside probe "$how"
done
say "ok"
