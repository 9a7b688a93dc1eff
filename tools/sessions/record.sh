#!/usr/bin/env bash
# Records the kept sessions of docs/sessions/ again, on a private X server with xdotool playing
# the user: what the README's and the page's moving pictures show.
#   usage: tools/sessions/record.sh <bin dir>      (a build's bin/, e.g. build/run/bin)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="$(cd "${1:?usage: $0 <bin dir>}" && pwd)"
OUT="$ROOT/docs/sessions"
WORK="$(mktemp -d)"
PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null; rm -rf "$WORK"' EXIT
mkdir -p "$OUT" "$WORK/files"
"$BIN/kurs-tools/make_images" "$WORK/files" >/dev/null

Xvfb :97 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
export DISPLAY=:97
sleep 1
openbox --sm-disable >/dev/null 2>&1 &
PIDS+=($!)
sleep 1

# Starts a lesson with recording on and waits for its window.
start() {
  local lesson="$1" title="$2"
  (cd "$WORK" && SPIELKURS_RECORD="$OUT/$lesson.session" exec "$BIN/$lesson") &
  LESSON_PID=$!
  timeout 10 xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null
  sleep 0.5
}
# Holds keys down for a while: a press shorter than a pass is never seen.
hold() {
  local seconds="$1"
  shift
  local k
  for k in "$@"; do xdotool keydown "$k"; done
  sleep "$seconds"
  for k in "$@"; do xdotool keyup "$k"; done
}

start sprite_steer Vollbild
hold 1.2 Right Down
hold 0.6 Right
hold 1.0 Up
hold 0.8 Left Down
sleep 0.3
hold 0.3 Escape
wait "$LESSON_PID"

start sprite_anim Vollbild
sleep 1.5
hold 0.3 Escape
wait "$LESSON_PID"

start sprite_effects Vollbild
sleep 5
hold 0.3 Escape
wait "$LESSON_PID"

start window_shapes "PRIMITIVE OBJEKTE"
win="$(xdotool search --name '^PRIMITIVE OBJEKTE$' | head -n 1)"
for x in 40 80 120 160 200 240 280; do
  xdotool mousemove --window "$win" "$x" 300
  sleep 0.1
done
xdotool windowminimize --sync "$win"
sleep 0.3
xdotool windowactivate --sync "$win"
sleep 0.5
xdotool windowactivate --sync "$win" key alt+F4
wait "$LESSON_PID"
echo "recorded: $(cd "$OUT" && ls)"
