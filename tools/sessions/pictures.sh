#!/usr/bin/env bash
# The moving pictures of the lessons (docs/pictures/<lesson>.webp), made by replaying the kept
# sessions of docs/sessions/ on the headless platform: half size, every other frame, without loss.
#   usage: tools/sessions/pictures.sh <bin dir>           makes them anew
#          tools/sessions/pictures.sh --check <bin dir>   fails when one no longer matches its session
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
BIN="$(cd "${1:?usage: $0 [--check] <bin dir>}" && pwd)"
for tool in img2webp mogrify; do
  command -v "$tool" >/dev/null || { echo "pictures.sh: $tool is missing (./kurs test installs it)" >&2; exit 77; }
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/files" "$ROOT/docs/pictures"
"$BIN/kurs-tools/make_images" "$WORK/files" >/dev/null

stale=()
for session in "$ROOT"/docs/sessions/*.session; do
  # The session's lesson and how far it went, from the runtime's own reader.
  { read -r lesson && read -r flips; } < <("$BIN/kurs-session" "$session" lesson flips) ||
    { echo "pictures.sh: $session does not read as a session" >&2; exit 1; }
  [[ "$lesson" =~ ^[A-Za-z0-9_]+$ ]] ||
    { echo "pictures.sh: $session has no session header of a lesson" >&2; exit 1; }
  frames="$WORK/$lesson"
  mkdir -p "$frames"
  # A lesson's own files (demos/<lesson>/files/) beside the generator's images.
  [ ! -d "$ROOT/demos/$lesson/files" ] || cp "$ROOT/demos/$lesson/files/"* "$WORK/files/"
  settings=(SPIELKURS_PLATFORM=headless "SPIELKURS_INPUT=$session" "SPIELKURS_CAPTURE=$frames")
  delay=200
  if [ -n "$flips" ] && [ "$flips" -gt 0 ]; then
    # A full-screen lesson: every other flip, at 30 frames a second.
    settings+=("SPIELKURS_CAPTURE_FRAMES=$(seq -s, 1 2 "$flips")")
    delay=33
  fi
  (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY "${settings[@]}" "$BIN/$lesson" >/dev/null 2>&1) ||
    { echo "pictures.sh: $lesson did not replay $session" >&2; exit 1; }
  mapfile -t shown < <(find "$frames" \( -name 'frame-*.png' -o -name 'window-[0-9]*.png' \) | sort -V)
  # A session that shows nothing has no picture to make, and nothing to hold it to.
  [ ${#shown[@]} -gt 0 ] || { echo "pictures.sh: $lesson showed no picture replaying $session" >&2; exit 1; }
  # Half size by dropping every other pixel, and one canvas for all (a maximised window is larger).
  mogrify -sample 50% "${shown[@]}"
  size="$(identify -format '%wx%h\n' "${shown[@]}" | sort -t x -k1,1n -k2,2n | tail -n 1)"
  mogrify -background '#3a6e8f' -gravity northwest -extent "$size" "${shown[@]}"
  picture="$WORK/$lesson.webp"
  img2webp -lossless -d "$delay" "${shown[@]}" -o "$picture" >/dev/null 2>&1 ||
    { echo "pictures.sh: img2webp could not make the picture of $lesson" >&2; exit 1; }
  kept="$ROOT/docs/pictures/$lesson.webp"
  if [ $check -eq 1 ]; then
    cmp -s "$picture" "$kept" || stale+=("$lesson")
  else
    cp "$picture" "$kept"
    echo "docs/pictures/$lesson.webp: ${#shown[@]} pictures, $(stat -c %s "$kept") bytes"
  fi
done
if [ ${#stale[@]} -gt 0 ]; then
  echo "pictures.sh: the moving pictures of ${stale[*]} no longer match their sessions;" \
    "make them anew with tools/sessions/pictures.sh <bin dir> and commit docs/pictures/" >&2
  exit 1
fi
[ $check -eq 0 ] || echo "pictures.sh: every moving picture matches its session"
