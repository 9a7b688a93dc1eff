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
"$BIN/kurs-tools/make_images" generated >/dev/null || fail "make_images failed"

# Processor time (user + system) of `pid` so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
HZ="$(getconf CLK_TCK)"

# The probe counts its own flips.
start_program probe "$BIN/kurs-tools/desktop_probe" keys
find_window Vollbild >/dev/null || fail "no display window"
sleep "$SECONDS_EACH"
press Escape
program_status 10 || true
read -r _ frames _ seconds _ cpu <<<"$(grep '^frames' "$WORK/probe.out")"
awk -v f="$frames" -v s="$seconds" -v c="$cpu" \
  'BEGIN { printf "flip: %.1f frames per second, %.3f s of processor time per second\n", f / s, c / s }'

# Peak resident memory of a process, in MiB.
peak_mib() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

printf '\n| lesson | flips per second | CPU in front (s per s) | CPU per flip (ms) | CPU away (s per s) | peak memory (MiB) | headless peak (MiB) |\n|---|---|---|---|---|---|---|\n'
for lesson in "${LESSONS[@]}"; do
  [ "${LESSON_KIND[$lesson]}" = fullscreen ] && [ -x "$BIN/$lesson" ] || continue
  # Each lesson in a folder of its own with exactly its images, as ./kurs run gives them.
  lessons_stage "$DEMOS" "$lesson" "$WORK/generated" "$WORK/$lesson/files" || fail "$lesson: no images"
  cd "$WORK/$lesson"
  # The same lesson without a display: the memory it needs for itself.
  headless="$(env -u DISPLAY SPIELKURS_PLATFORM=headless SPIELKURS_SNAPSHOT_LIMIT=299 \
    /usr/bin/time -f '%M' "$BIN/$lesson" 2>&1 >/dev/null | tail -n 1)"
  # The session's last line counts the flips.
  start_program "$lesson" env SPIELKURS_RECORD="$WORK/$lesson.session" "$BIN/$lesson"
  win="$(find_window Vollbild)" || fail "$lesson: no display window"
  sleep 1
  pid="$(pgrep -f "^$BIN/$lesson\$" | head -n 1)"
  # Left Shift held over the interval marks its ends in the session: the snapshots at which it
  # went down and came up, whatever the start-up and the ending took.
  xdotool keydown Shift_L
  t0="$(ticks "$pid")" w0="$(date +%s.%N)"
  sleep "$SECONDS_EACH"
  t1="$(ticks "$pid")" w1="$(date +%s.%N)"
  xdotool keyup Shift_L
  peak="$(peak_mib "$pid")"
  # Away: another program in front.
  xlogo &
  STARTED_PIDS+=($!)
  other="$(find_window xlogo)" && xdotool windowactivate --sync "$other" >/dev/null 2>&1
  sleep 1
  t2="$(ticks "$pid")" w2="$(date +%s.%N)"
  sleep "$SECONDS_EACH"
  t3="$(ticks "$pid")" w3="$(date +%s.%N)"
  kill "$!" 2>/dev/null
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  sleep 0.5
  press Escape
  program_status 10 || true
  # Snapshots between the marks, as flips: a pass reads the keys once and flips once in front,
  # and the run's flips over its snapshots in front (those away do not flip) stand for the
  # interval's.
  read -r snapshots flips <<<"$(sed -n 's/^# end after \([0-9]*\) snapshots and \([0-9]*\) flips$/\1 \2/p' "$WORK/$lesson.session")"
  read -r marked away <<<"$(awk '$1 == "snapshot" && $3 == "down" && $4 == 42 && !d { d = $2 }
    $1 == "snapshot" && $3 == "up" && $4 == 42 && d && !u { u = $2 }
    $1 == "snapshot" && $3 == "focus-lost" { lost = $2 }
    $1 == "snapshot" && $3 == "focus-back" && lost != "" { away += $2 - lost; lost = "" }
    END { if (d && u) print u - d, away + 0 }' "$WORK/$lesson.session")"
  [ -n "$marked" ] && [ "$((snapshots - away))" -gt 0 ] ||
    fail "$lesson: the session does not mark the interval"
  snapshots=$((snapshots - away))
  awk -v a="$((t1 - t0))" -v b="$((t3 - t2))" -v hz="$HZ" -v n="$lesson" -v m="$marked" \
    -v f="$flips" -v k="$snapshots" -v w0="$w0" -v w1="$w1" -v w2="$w2" -v w3="$w3" -v p="$peak" -v h="$headless" \
    'BEGIN { w = w1 - w0; fps = m * f / k / w; printf "| %s | %.2f | %.3f | %.2f | %.3f | %s | %.1f |\n", n, fps, a / hz / w, (fps > 0 ? 1000 * a / hz / w / fps : 0), b / hz / (w3 - w2), p, h / 1024 }'
done
