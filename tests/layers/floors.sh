#!/usr/bin/env bash
# The floors as build facts: each floor's library sees only the include folders of its own floor and
# of the floors below, so that a header of a floor above is not found from it. Each probe compiles a
# file of one line against one floor's include folder, as that floor's library does.
# usage: floors.sh <compiler> <floors folder> <public headers> <floor>:<header>:<found|not-found>...
set -uo pipefail
compiler="$1" floors="$2" public="$3"
shift 3
# No probes would be no check at all.
[ $# -gt 0 ] || {
  echo "FAIL: no probes given" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for probe in "$@"; do
  IFS=: read -r floor header want <<<"$probe"
  [ -d "$floors/$floor" ] || {
    printf 'FAIL: no include folder for the floor %s in %s\n' "$floor" "$floors"
    failed=1
    continue
  }
  printf '#include "%s"\n' "$header" >"$work/probe.cpp"
  # The public headers are offered to every probe: what is not found is the floor's own lack.
  if out=$("$compiler" -std=c++20 -fsyntax-only -I "$floors/$floor" -I "$public" "$work/probe.cpp" 2>&1); then
    got=found
  elif grep -qE "No such file|file not found" <<<"$out" && grep -qF "$header" <<<"$out"; then
    got=not-found
  else
    printf 'FAIL: %s from the %s floor did not compile for another reason:\n%s\n' "$header" "$floor" "$out"
    failed=1
    continue
  fi
  if [ "$got" != "$want" ]; then
    printf 'FAIL: %s from the %s floor: %s, expected %s\n' "$header" "$floor" "$got" "$want"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "each floor sees itself and the floors below, and nothing above"
