#!/usr/bin/env bash
# Every way of ending a program with a box up gives the desktop back and leaves no process of
# its own behind: signals over the display's box (which SDL draws from a process it forks),
# SIGKILL of a program with its box child, signals ignored from the start (nohup); and the box
# texts that go to standard error or are too long for a box.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# Standard error without a display: escapes shown, not obeyed; one line, as before.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$BIN/kurs-tools/desktop_probe" message \
  $'T\e]0;weg\a' $'a\nb\e[2J' >"$WORK/out" 2>"$WORK/err"
[ "$(cat "$WORK/err")" = 'T\x1b]0;weg\x07: a b\x1b[2J' ] ||
  fail "without a display the box went to standard error as: $(od -c "$WORK/err" | head -5)"

start_x 1024x768

# A process that runs (a zombie is dead, only not yet collected by whoever adopted it).
running() { [ -e "/proc/$1" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
# The program under `timeout`, and every process below it, while its box is up.
program_pid() { pgrep -P "$PROGRAM_PID" | head -n 1; }
descendants() {
  local p
  for p in $(pgrep -P "$1"); do
    printf '%s\n' "$p"
    descendants "$p"
  done
}
# Whether signal `sig` is ignored, or caught, by process `pid`, from its status.
signal_bit() {
  local pid="$1" field="$2" sig="$3" mask
  mask="$(awk -v f="$field:" '$1 == f { print $2 }' "/proc/$pid/status")"
  (((0x$mask >> (sig - 1)) & 1))
}
# After the end: no box, no display window, none of `pids` still running.
expect_all_gone() {
  local what="$1" title="$2"
  shift 2
  wait_until 5 sh -c "! xwininfo -root -tree | grep -qF '\"$title\": ('" ||
    fail "$what: the box titled $title stays"
  window_exists Vollbild && fail "$what: the display window stays"
  local p
  for p in "$@"; do
    running "$p" && fail "$what: process $p ($(tr '\0' ' ' <"/proc/$p/cmdline")) was left behind"
  done
  return 0
}

# Over the open display: the signals the terminal sends, once (the ordinary ending, status 0)
# or twice at once (the second may end the program the hard way: 128 + signal); and SIGKILL,
# which no handler sees.
for how in TERM INT HUP TERM,TERM INT,INT KILL; do
  start_program display "$BIN/kurs-tools/desktop_probe" display-message Fehler "Konnte kein Vollbild erstellen "
  find_window Fehler >/dev/null || fail "$how: no box over the display: $(cat "$WORK/display.err")"
  pid="$(program_pid)"
  box_pids=($(descendants "$pid"))
  ((${#box_pids[@]} > 0)) || fail "$how: the box has no process of its own to check"
  # An orphan that caught them would outlive every signal: the box's processes take none.
  for p in "${box_pids[@]}"; do
    for sig in 1 2 15; do
      signal_bit "$p" SigCgt "$sig" && fail "$how: the box's process $p catches signal $sig"
    done
  done
  for sig in ${how//,/ }; do kill -"$sig" "$pid"; done
  program_status 10 2>/dev/null
  status=$?
  first="${how%%,*}"
  if [ "$how" = KILL ]; then
    [ "$status" -eq 137 ] || fail "SIGKILL under the box: exit status $status"
  elif [ "$how" = "$first" ]; then
    [ "$status" -eq 0 ] || fail "SIG$how under the box: exit status $status: $(cat "$WORK/display.err")"
  else
    [ "$status" -eq 0 ] || [ "$status" -eq $((128 + $(kill -l "$first"))) ] ||
      fail "SIG$how under the box: exit status $status: $(cat "$WORK/display.err")"
  fi
  expect_all_gone "SIG$how under the box" Fehler "${box_pids[@]}"
done

# SIGKILL leaves no handler to run: the box's process and what SDL forked under it end with it.
start_program greeting "$BIN/greeting"
find_window Hallo >/dev/null || fail "no box titled Hallo: $(cat "$WORK/greeting.err")"
pid="$(program_pid)"
box_pids=($(descendants "$pid"))
((${#box_pids[@]} >= 2)) || fail "greeting's box: expected its process and SDL's, found ${box_pids[*]}"
kill -KILL "$pid"
# (timeout passes the kill on to itself; the shell would announce it)
program_status 10 2>/dev/null
expect_all_gone "SIGKILL of greeting" Hallo "${box_pids[@]}"

# Under nohup the hang-up stays ignored, in the program and under its box; SIGTERM still ends it.
for program in greeting display; do
  if [ "$program" = greeting ]; then
    start_program greeting nohup "$BIN/greeting"
    title=Hallo
  else
    start_program display nohup "$BIN/kurs-tools/desktop_probe" display-message Fehler Vollbild
    title=Fehler
  fi
  find_window "$title" >/dev/null || fail "$program under nohup: no box: $(cat "$WORK/$program.err")"
  pid="$(program_pid)"
  box_pids=($(descendants "$pid"))
  for p in "$pid" "${box_pids[@]}"; do
    signal_bit "$p" SigIgn 1 || fail "$program under nohup: process $p does not ignore SIGHUP"
    signal_bit "$p" SigCgt 1 && fail "$program under nohup: process $p catches SIGHUP"
  done
  signal_bit "$pid" SigCgt 15 || fail "$program under nohup: SIGTERM is not caught while the box is up"
  kill -HUP "$pid"
  kill -TERM "$pid"
  program_status 10
  status=$?
  [ "$status" -eq 0 ] || fail "$program under nohup, SIGTERM: exit status $status: $(cat "$WORK/$program.err")"
  expect_all_gone "$program under nohup" "$title" "${box_pids[@]}"
done

# A title and a text far too long for a box: cut, and shown as a box all the same.
start_program long "$BIN/kurs-tools/desktop_probe" message "$(printf 't%.0s' {1..300})" \
  "$(head -c 100000 /dev/zero | tr '\0' x)"
box="$(find_window "$(printf 't%.0s' {1..199})…")" || fail "no box with the cut title: $(cat "$WORK/long.err")"
grep -qx "spielkurs: the message box's text of 100000 characters is cut to 4000" "$WORK/long.err" ||
  fail "the cut is not said: $(cat "$WORK/long.err")"
# (--sync would wait without a bound for a window manager that never activates it)
xdotool windowactivate "$box" 2>/dev/null
wait_until 10 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $((box)) ]" ||
  fail "the long box does not take the focus"
press Return
program_status 10
status=$?
[ "$status" -eq 0 ] && grep -qx 'result 1' "$WORK/long.out" ||
  fail "the long box: exit status $status, $(cat "$WORK/long.out")"
say "ok"
