#!/usr/bin/env bash
# Measures the flip's pace under Xvfb for passes of several lengths: flips per second and the
# shortest and longest gap between flips, with the renderer the runtime chooses and with one the
# user chooses (SDL_RENDER_DRIVER=software). Not a test: it prints numbers.
#   usage: measure_pacing.sh <bin dir> [seconds]
. "$(dirname "$0")/lib.sh"
SECONDS_EACH="${2:-5}"
start_x 1024x768
cd "$WORK"
printf '| renderer | pass (ms) | flips per second | shortest gap (ms) | longest gap (ms) |\n|---|---|---|---|---|\n'
for renderer in chosen software; do
  for ms in 4 8 12 15 20 30; do
    if [ "$renderer" = software ]; then
      SDL_RENDER_DRIVER=software "$BIN/kurs-tools/desktop_probe" pace "$ms" "$SECONDS_EACH" >"$WORK/out" 2>"$WORK/err"
    else
      "$BIN/kurs-tools/desktop_probe" pace "$ms" "$SECONDS_EACH" >"$WORK/out" 2>"$WORK/err"
    fi
    read -r _ flips _ seconds _ low high _ <<<"$(grep '^flips' "$WORK/out")"
    awk -v r="$renderer" -v m="$ms" -v f="$flips" -v s="$seconds" -v lo="$low" -v hi="$high" \
      'BEGIN { printf "| %s | %d | %.2f | %.2f | %.2f |\n", r, m, f / s, lo, hi }'
  done
done
