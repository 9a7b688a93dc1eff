#!/usr/bin/env bash
# How long ./kurs run sprite_steer --watch takes from saving a one-line change of main.cpp (its
# background colour) to the new program's first picture on the desktop, rebuild included: each
# time and the median. In a copy of the project under a private X server; the lesson is steered a
# little first, so that every new program replays a session. Run it on an otherwise idle machine.
# usage: tests/desktop/measure_watch.sh <bin dir> [times, default 9]
. "$(dirname "$0")/lib.sh"
need_tools inotifywait
times="${2:-9}"
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
PROJECT="$WORK/project"
. "$(dirname "$0")/watch_lib.sh"
copy_project "$SOURCE" "$PROJECT"
main="$PROJECT/demos/sprite_steer/main.cpp"

start_x 800x600
start_watch "$PROJECT" sprite_steer
find_window Vollbild 150 >/dev/null || fail "no display window: $(cat "$WORK/watch.err")"
sleep 0.5
press Right

now() { date +%s%N; }
colours=("0, 0, 255" "255, 0, 0" "0, 255, 0")
took=()
for ((i = 1; i <= times; i++)); do
  colour="${colours[$((i % 3))]}"
  before="$(grep -c 'live from here' "$WORK/watch.err" || true)"
  start="$(now)"
  sed -i "s/ClearDisplay([0-9]*, [0-9]*, [0-9]*);/ClearDisplay($colour);/" "$main"
  # The new program says so right after it showed its first picture.
  until [ "$(grep -c 'live from here' "$WORK/watch.err" || true)" -gt "$before" ]; do
    (($(now) - start < 60000000000)) || fail "no takeover within 60 s: $(tail -n 20 "$WORK/watch.err")"
    sleep 0.005
  done
  ms=$((($(now) - start) / 1000000))
  took+=("$ms")
  say "change $i: new picture after $ms ms"
  sleep 0.5
done
median="$(printf '%s\n' "${took[@]}" | sort -n | sed -n "$(((times + 1) / 2))p")"
say "from saving to the new picture: median $median ms of $times (${took[*]} ms)"
