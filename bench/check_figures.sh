#!/usr/bin/env bash
# The figures of checking: ./kurs check of a 10-minute session of sprite_steer (36,000 snapshots)
# against the lesson itself, and ./kurs check-class of 30 learners' copies of sprite_steer with
# a 1-minute session (most the same, some with a constant changed, one that does not build, one
# that never ends). Prints the wall time and what was written; run it on an otherwise idle
# machine. usage: bench/check_figures.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# A session of `snapshots` snapshots: right held for a second, then let go for a second.
session() {
  local snapshots="$1" i
  echo "# spielkurs session 1 sprite_steer"
  for ((i = 120; i <= snapshots; i += 120)); do
    echo "snapshot $((i - 100)) down 205"
    echo "snapshot $((i - 40)) up 205"
  done
  echo "snapshot $snapshots down 1"
}
session 36000 >"$WORK/ten_minutes.session"
session 3600 >"$WORK/one_minute.session"

seconds() { /usr/bin/time -f '%e' -o "$WORK/time" "$@" >"$WORK/said" 2>&1 || true; tail -n 1 "$WORK/time"; }

# The builds first, so that the figures are of the checks alone.
"$ROOT/kurs" check sprite_steer "$WORK/one_minute.session" sprite_steer >/dev/null

ten="$(seconds "$ROOT/kurs" check sprite_steer "$WORK/ten_minutes.session" sprite_steer)"
grep -q 'all 36001 pictures are the same' "$WORK/said" || { cat "$WORK/said" >&2; exit 1; }
written="$(du -sk "$ROOT/out/check/sprite_steer/ten_minutes" | cut -f1)"

mkdir -p "$WORK/class30"
for ((i = 1; i <= 30; i++)); do
  d="$WORK/class30/learner$(printf '%02d' "$i")"
  mkdir -p "$d"
  cp "$ROOT/demos/sprite_steer/main.cpp" "$ROOT/demos/sprite_steer/lesson.txt" "$d/"
  case $i in
    7 | 19) sed -i 's/position_x = position_x + 5;/position_x = position_x + 6;/' "$d/main.cpp" ;;
    11) echo 'int broken = ;' >>"$d/main.cpp" ;;
    23) sed -i '/^  ExamineKeyboard();/d' "$d/main.cpp" ;;
  esac
done
class="$(seconds "$ROOT/kurs" check-class sprite_steer "$WORK/one_minute.session" "$WORK/class30")"
verdicts="$(jq -r '[.learners[].verdict] | group_by(.) | map("\(length) \(.[0])") | join(", ")' \
  "$ROOT/out/class/class30/report.json")"
class_written="$(du -sk "$ROOT/out/class/class30" | cut -f1)"

printf '| check | wall s | written |\n|---|---|---|\n'
printf '| 10-minute session, 36,001 pictures (./kurs check) | %s | %s KiB |\n' "$ten" "$written"
printf '| 30 learners, 1-minute session (./kurs check-class, %s cores): %s | %s | %s KiB |\n' \
  "$(nproc)" "$verdicts" "$class" "$class_written"
