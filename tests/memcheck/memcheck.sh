#!/usr/bin/env bash
# Runs a full-screen lesson headless for some hundred passes under valgrind (or, in a sanitizer
# build, under LeakSanitizer) and fails on any invalid access or leak. Exit 77: cannot run here.
# usage: memcheck.sh <bin dir> <demos dir> <lesson> <passes> [program, if not named as the lesson]
set -uo pipefail
bin="$1" demos="$2" lesson="$3" passes="$4" program="${5:-$3}"
[ -x "$bin/$program" ] || { echo "SKIP: $program is not built"; exit 77; }
. "$(dirname "$0")/../../tools/scripts/lessons.sh"
lessons_read "$demos" || exit 1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The images the lesson names, from its files/ folder or the generator, as ./kurs run gives them.
if ! lessons_own_images "$demos" "$lesson"; then
  "$bin/kurs-tools/make_images" "$work/generated" >/dev/null || exit 1
fi
lessons_stage "$demos" "$lesson" "$work/generated" "$work/files" || exit 1
cd "$work"
# Halfway through, the user switches away and back: the recovery reloads the mode-0 sprites.
printf 'snapshot %d focus-lost\nsnapshot %d focus-back\n' $((passes / 2)) $((passes / 2 + 5)) >input.txt
# Escape goes down at the snapshot after the limit, in the last of the passes.
export SPIELKURS_PLATFORM=headless SPIELKURS_SNAPSHOT_LIMIT=$((passes - 1)) SPIELKURS_INPUT=input.txt
unset SPIELKURS_CAPTURE SPIELKURS_CAPTURE_FRAMES SPIELKURS_FAIL

if grep -q __asan_init "$bin/$program" 2>/dev/null; then
  # Built with the address sanitizer: valgrind cannot run it, LeakSanitizer checks at the exit.
  ASAN_OPTIONS=detect_leaks=1:exitcode=99 "$bin/$program" 2>log.txt
  status=$?
else
  command -v valgrind >/dev/null || { echo "SKIP: valgrind is not installed"; exit 77; }
  # Memory still reachable at the exit is the runtime's static state; anything lost is a leak.
  valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes \
    "$bin/$program" 2>log.txt
  status=$?
fi
cat log.txt
if [ "$status" -ne 0 ]; then
  echo "FAIL: $lesson ended with status $status after at most $passes passes"
  exit 1
fi
if grep -qv '^message box: ' log.txt; then
  echo "FAIL: $lesson reported the lines above"
  exit 1
fi
echo "$lesson: $passes passes with a switch away and back, no invalid access, no leak"
