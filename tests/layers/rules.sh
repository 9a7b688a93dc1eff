#!/usr/bin/env bash
# The layer rules that the floors' include folders cannot express (those are build facts: see
# floors.sh), held over the source tree: each broken rule is named with the file and line that
# break it.
# usage: rules.sh <source dir>     check the project
#        rules.sh --self-test      check that every rule catches a tree made to break it
set -uo pipefail

broken=0
say() {
  printf 'FAIL: %s\n' "$1"
  broken=1
}

# Lines of the C and C++ files under `dir` (a path of root) matching the extended regex, as
# file:line:text, leaving out the paths that match `except` (a regex on the path under root).
matches() {
  local root="$1" dir="$2" regex="$3" except="${4:-^$}"
  [ -e "$root/$dir" ] || return 0
  (cd "$root" && grep -rnE --include='*.cpp' --include='*.hpp' --include='*.c' --include='*.h' \
    "$regex" "$dir") | grep -vE "^($except):" || true
}

rule() {
  local what="$1" found="$2"
  if [ -n "$found" ]; then
    say "$what"
    printf '  %s\n' "${found//$'\n'/$'\n'  }"
  fi
}

check() {
  local root="$1"
  broken=0
  local count
  count=$(find "$root/runtime/src" -name '*.cpp' 2>/dev/null | wc -l)
  if [ "$count" -eq 0 ]; then
    say "no runtime sources under $root/runtime/src"
    return
  fi

  # One door to the platform: only the conductor (and the backend table with the backends beside
  # it) holds the platform.
  local door='runtime/src/conductor/conductor\.cpp|runtime/src/(platform|backends)/.*'
  rule "only the conductor includes platform/platform.hpp" \
    "$(matches "$root" runtime/src '#include "platform/platform\.hpp"' "$door")"
  rule "only the conductor calls the platform" \
    "$(matches "$root" runtime/src 'platform::(current|install)\(|platform::Platform\b' "$door")"
  # A backend is reached through the table that chooses it, never by name.
  rule "only the backend table includes a backend" \
    "$(matches "$root" runtime/src '#include "backends/' \
      'runtime/src/platform/backends\.cpp|runtime/src/backends/.*')"
  # The SIMD row loops sit below the dispatcher that chooses them.
  rule "the row loops do not include the dispatcher" \
    "$(matches "$root" runtime/src/pixels/kernels_fast.hpp '#include "pixels/dispatch\.hpp"')"
  # A lesson sees only the public headers: the runtime's and the frame's.
  rule "the lessons include only spielkurs/ and the frame" \
    "$(matches "$root" demos '#include *("|<[a-z_]+/)' |
      grep -vE '^[^:]+:[0-9]+:#include *"(spielkurs/[a-z_]+\.hpp|frame\.hpp)"')"
  # The settings are read in one place.
  local dir
  for dir in runtime frame demos; do
    rule "no getenv in $dir outside the settings" \
      "$(matches "$root" "$dir" '\bgetenv *\(' 'runtime/src/settings/settings\.cpp')"
  done
}

self_test() {
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
  mkdir -p "$tree/runtime/src/platform" "$tree/runtime/src/state" "$tree/runtime/src/conductor" \
    "$tree/runtime/src/backends/sdl"
  printf '#include "platform/platform.hpp"\nvoid a() { sk::platform::current(); }\n' \
    >"$tree/runtime/src/conductor/conductor.cpp"
  printf '#include "backends/sdl/sdl_platform.hpp"\n' >"$tree/runtime/src/platform/backends.cpp"
  printf '#include "platform/platform.hpp"\n#include "backends/sdl/library.hpp"\n' \
    >"$tree/runtime/src/backends/sdl/events.cpp"
  # The clean tree passes.
  local out
  out=$(check "$tree")
  if grep -q '^FAIL' <<<"$out"; then
    printf 'FAIL: a tree that keeps every rule was refused:\n%s\n' "$out"
    exit 1
  fi
  # Each rule broken once.
  mkdir -p "$tree/runtime/src/pixels" "$tree/demos/ball" "$tree/frame"
  printf '#include "platform/platform.hpp"\nvoid b() { sk::platform::current().close_video(); }\n' \
    >"$tree/runtime/src/state/display.cpp"
  printf '#include "backends/headless/headless.hpp"\n' >"$tree/runtime/src/state/windows.cpp"
  printf '#include <cstdio>\n#include "spielkurs/runtime.hpp"\n#include "frame.hpp"\n' \
    >"$tree/demos/ball/main.cpp"
  printf '#include "state/keyboard.hpp"\n#include <pixels/kernels.hpp>\n#include "frame_of_mine.hpp"\n' \
    >>"$tree/demos/ball/main.cpp"
  printf '#include "pixels/surface.hpp"\nconst char* s = std::getenv("SPIELKURS_SIMD");\n' \
    >"$tree/runtime/src/pixels/dispatch.cpp"
  printf '#include "pixels/dispatch.hpp"\n' >"$tree/runtime/src/pixels/kernels_fast.hpp"
  printf 'const char* s = getenv ("HOME");\n' >"$tree/frame/frame.cpp"
  printf 'const char* s = std::getenv("X");\n' >"$tree/demos/ball/other.cpp"
  out=$(check "$tree")
  local missing=0
  for want in "only the conductor includes platform/platform.hpp" \
    "only the conductor calls the platform" "only the backend table includes a backend" \
    "the row loops do not include the dispatcher" \
    "the lessons include only spielkurs/ and the frame" \
    "no getenv in runtime outside the settings" "no getenv in frame outside the settings" \
    "no getenv in demos outside the settings"; do
    if ! grep -qF "FAIL: $want" <<<"$out"; then
      printf 'FAIL: the rule "%s" did not catch its break\n' "$want"
      missing=1
    fi
  done
  # Exactly the lines that break a rule are named: the public includes of the lesson are not.
  local line
  for line in runtime/src/state/display.cpp:1: runtime/src/state/display.cpp:2: \
    runtime/src/state/windows.cpp:1: runtime/src/pixels/dispatch.cpp:2: \
    demos/ball/main.cpp:4: demos/ball/main.cpp:5: demos/ball/main.cpp:6: frame/frame.cpp:1:; do
    grep -qF "  $line" <<<"$out" || {
      printf 'FAIL: the break at %s is not named\n' "$line"
      missing=1
    }
  done
  for line in demos/ball/main.cpp:1: demos/ball/main.cpp:2: demos/ball/main.cpp:3: \
    runtime/src/backends/sdl/events.cpp:1: runtime/src/platform/backends.cpp:1: \
    runtime/src/pixels/dispatch.cpp:1:; do
    if grep -qF "  $line" <<<"$out"; then
      printf 'FAIL: %s keeps the rules but was named\n' "$line"
      missing=1
    fi
  done
  [ "$missing" -eq 0 ] || exit 1
  echo "every rule catches its break"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
  exit 0
fi
[ $# -eq 1 ] || {
  echo "usage: rules.sh <source dir> | --self-test" >&2
  exit 2
}
check "$1"
[ "$broken" -eq 0 ] || exit 1
echo "the layer rules hold"
