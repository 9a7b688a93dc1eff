#!/usr/bin/env bash
# The layer rules that no include folder expresses, held over the source tree: each broken rule is
# named with the file and line that break it.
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
  [ -d "$root/$dir" ] || return 0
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
  rule "only the conductor includes platform/platform.hpp" \
    "$(matches "$root" runtime/src '#include "platform/platform\.hpp"' \
      'runtime/src/conductor\.cpp|runtime/src/platform/.*')"
  rule "only the conductor calls the platform" \
    "$(matches "$root" runtime/src 'platform::(current|install)\(|platform::Platform\b' \
      'runtime/src/conductor\.cpp|runtime/src/platform/.*')"
}

self_test() {
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
  mkdir -p "$tree/runtime/src/platform" "$tree/runtime/src/state"
  printf '#include "platform/platform.hpp"\nvoid a() { sk::platform::current(); }\n' \
    >"$tree/runtime/src/conductor.cpp"
  # The clean tree passes.
  local out
  out=$(check "$tree")
  if grep -q '^FAIL' <<<"$out"; then
    printf 'FAIL: a tree that keeps every rule was refused:\n%s\n' "$out"
    exit 1
  fi
  # Each rule broken once.
  printf '#include "platform/platform.hpp"\nvoid b() { sk::platform::current().close_video(); }\n' \
    >"$tree/runtime/src/state/display.cpp"
  out=$(check "$tree")
  local missing=0
  for want in "only the conductor includes platform/platform.hpp" \
    "only the conductor calls the platform"; do
    if ! grep -qF "FAIL: $want" <<<"$out"; then
      printf 'FAIL: the rule "%s" did not catch its break\n' "$want"
      missing=1
    fi
  done
  grep -qF "runtime/src/state/display.cpp:2:" <<<"$out" || {
    printf 'FAIL: the break is not named with its file and line:\n%s\n' "$out"
    missing=1
  }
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
