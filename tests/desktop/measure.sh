#!/usr/bin/env bash
# Measures the flip under Xvfb: frames per second, and the processor time a running lesson takes
# per second of running (in front, and while another program has the focus), for every
# full-screen lesson. Not a test: it prints numbers.  usage: measure.sh <bin dir> [seconds]
. "$(dirname "$0")/lib.sh"
SECONDS_EACH="${2:-10}"
start_x 1024x768
need_tools xlogo

DEMOS="$(cd "$(dirname "$0")/../../demos" && pwd)"
. "$(dirname "$0")/../../tools/scripts/lessons.sh"
lessons_read "$DEMOS" || fail "the lesson descriptions have a fault"

cd "$WORK"
"$BIN/make_images" generated >/dev/null || fail "make_images failed"

# Processor time (user + system) of `pid` so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
HZ="$(getconf CLK_TCK)"

# The probe counts its own flips.
start_program probe "$BIN/desktop_probe" keys
find_window Vollbild >/dev/null || fail "no display window"
sleep "$SECONDS_EACH"
press Escape
program_status 10 || true
read -r _ frames _ seconds _ cpu <<<"$(grep '^frames' "$WORK/probe.out")"
awk -v f="$frames" -v s="$seconds" -v c="$cpu" \
  'BEGIN { printf "flip: %.1f frames per second, %.3f s of processor time per second\n", f / s, c / s }'

for lesson in "${LESSONS[@]}"; do
  [ "${LESSON_KIND[$lesson]}" = fullscreen ] && [ -x "$BIN/$lesson" ] || continue
  # Each lesson in a folder of its own with exactly its images, as ./kurs run gives them.
  lessons_stage "$DEMOS" "$lesson" "$WORK/generated" "$WORK/$lesson/files" || fail "$lesson: no images"
  cd "$WORK/$lesson"
  start_program "$lesson" "$BIN/$lesson"
  win="$(find_window Vollbild)" || fail "$lesson: no display window"
  sleep 1
  pid="$(pgrep -P "$PROGRAM_PID")"
  t0="$(ticks "$pid")"
  sleep "$SECONDS_EACH"
  t1="$(ticks "$pid")"
  # Away: another program in front.
  xlogo &
  STARTED_PIDS+=($!)
  other="$(find_window xlogo)" && xdotool windowactivate --sync "$other" >/dev/null 2>&1
  sleep 1
  t2="$(ticks "$pid")"
  sleep "$SECONDS_EACH"
  t3="$(ticks "$pid")"
  kill "$!" 2>/dev/null
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  sleep 0.5
  press Escape
  program_status 10 || true
  awk -v a="$((t1 - t0))" -v b="$((t3 - t2))" -v hz="$HZ" -v s="$SECONDS_EACH" -v n="$lesson" \
    'BEGIN { printf "%s: %.3f s of processor time per second in front, %.3f while away\n", n, a / hz / s, b / hz / s }'
done
