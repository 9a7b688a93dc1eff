#!/usr/bin/env bash
# Message boxes when things go wrong: a display that is named but does not answer, a program
# ended from outside while its box is up, and the X server going away under a box.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# A display variable that names no server (a stale DISPLAY over ssh or tmux): the box's title and
# text go to standard error as one line; greeting still ends with status 0, and a full-screen
# lesson says why it cannot start.
check_unreachable() {
  local what="$1"
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" timeout 20 "$BIN/greeting" \
    >"$WORK/out" 2>"$WORK/err"
  local status=$?
  [ "$status" -eq 0 ] || fail "greeting with $what: exit status $status: $(cat "$WORK/err")"
  grep -qx 'Hallo: Hallo Welt!' "$WORK/err" || fail "greeting with $what wrote: $(cat "$WORK/err")"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" timeout 20 "$BIN/blank_screen" \
    >"$WORK/out" 2>"$WORK/err"
  status=$?
  [ "$status" -eq 1 ] || fail "blank_screen with $what: exit status $status: $(cat "$WORK/err")"
  grep -qx 'Fehler: Konnte dx nicht finden' "$WORK/err" ||
    fail "blank_screen with $what wrote: $(cat "$WORK/err")"
}
check_unreachable "DISPLAY=:55" DISPLAY=:55
check_unreachable "WAYLAND_DISPLAY=wayland-55" XDG_RUNTIME_DIR="$WORK" WAYLAND_DISPLAY=wayland-55

box_up() { wait_until 10 sh -c "xwininfo -root -tree | grep -q '\"Hallo\": '"; }
box_gone() { wait_until 5 sh -c "! xwininfo -root -tree | grep -q '\"Hallo\": '"; }

# Ended from outside while the box is up: the ordinary ending, and the box goes with the program.
start_x 1024x768
for sig in TERM INT; do
  start_program greeting "$BIN/greeting"
  box_up || fail "no box titled Hallo: $(cat "$WORK/greeting.err")"
  sleep 0.3
  pid="$(pgrep -P "$PROGRAM_PID" -x greeting || echo "$PROGRAM_PID")"
  kill -"$sig" "$pid"
  program_status 10
  status=$?
  [ "$status" -eq 0 ] || fail "SIG$sig under the box: exit status $status: $(cat "$WORK/greeting.err")"
  box_gone || fail "the box stays after SIG$sig"
  # Taken away, not "not shown": its text does not go to standard error instead.
  [ ! -s "$WORK/greeting.err" ] || fail "SIG$sig under the box wrote: $(cat "$WORK/greeting.err")"
done

# The X server goes away under the box: status 1 and the same words as every other lesson.
start_program greeting "$BIN/greeting"
box_up || fail "no box titled Hallo: $(cat "$WORK/greeting.err")"
sleep 0.3
kill "$XVFB_PID"
program_status 10
status=$?
[ "$status" -eq 1 ] || fail "exit status $status once the X server went away under the box"
grep -q "the connection to the display was lost" "$WORK/greeting.err" ||
  fail "no clear message: $(cat "$WORK/greeting.err")"
say "ok"
