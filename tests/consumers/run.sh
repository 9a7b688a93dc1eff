#!/usr/bin/env bash
# Builds one small game the four ways a program outside the course gets the runtime, and runs each
# headless: find_package against an installed prefix, pkg-config with plain g++, add_subdirectory,
# FetchContent;
# and the runtime built by one compiler under a game built by the other (g++ and clang++).
#
# usage: tests/consumers/run.sh [work folder]   (default build/consumers; emptied first)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
HERE="$ROOT/tests/consumers"
WORK="${1:-$ROOT/build/consumers}"
CXX="${CXX:-g++}"
# The other compiler, for the runtime built by one and the game by the other.
OTHER_CXX="${OTHER_CXX:-clang++}"
# Warnings of the game itself are errors, as in the course; the runtime's own follow SPIELKURS_WERROR.
GAME_FLAGS=(-Wall -Wextra -Wpedantic -Werror)

say() { printf 'consumers: %s\n' "$*"; }
fail() { printf 'consumers: FAILED: %s\n' "$*" >&2; exit 1; }
timed() {
  local what="$1" start=$SECONDS
  shift
  "$@" || fail "$what"
  say "$what ($((SECONDS - start)) s)"
}

rm -rf "$WORK"
mkdir -p "$WORK"

# The runtime as a library, built by the compiler $1: only the libraries are built, then installed
# into the prefix $3 (the build in $2).
library() {
  local compiler="$1" build="$2" prefix="$3"
  CXX="$compiler" cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSPIELKURS_TESTS=OFF -DSPIELKURS_BENCH=OFF -DSPIELKURS_WERROR="${SPIELKURS_WERROR:-OFF}" \
    >"$build.log" &&
    cmake --build "$build" --target spielkurs_frame >>"$build.log" &&
    cmake --install "$build" --prefix "$prefix" >>"$build.log"
}
timed "runtime and frame built by $CXX and installed into $WORK/prefix" \
  library "$CXX" "$WORK/library" "$WORK/prefix"
PC_DIR="$(dirname "$(find "$WORK/prefix" -name spielkurs.pc | head -n 1)")"
[ -f "$PC_DIR/spielkurs.pc" ] || fail "no spielkurs.pc under $WORK/prefix"
[ -f "$WORK/prefix/include/spielkurs/runtime.hpp" ] || fail "runtime.hpp not installed"
if find "$WORK/prefix" -name 'display.hpp' | grep -q .; then
  fail "the runtime's own headers were installed"
fi

# The checker reads one pixel of a captured frame.
"$CXX" -O2 -std=c++17 "$HERE/check_pixel.cpp" $(pkg-config --cflags --libs libpng) \
  -o "$WORK/check_pixel" || fail "check_pixel does not build"

# Runs a game binary headless for three passes, Space held from the second, and checks the two
# pictures shown: pass 1 blue with a red square tinted magenta, pass 2 green with it yellow.
run_game() {
  local name="$1" bin="$2" dir="$WORK/$1/run"
  mkdir -p "$dir"
  printf 'snapshot 2 down 57\n' >"$dir/input"
  (cd "$dir" && SPIELKURS_PLATFORM=headless SPIELKURS_CAPTURE="$dir/out" SPIELKURS_SNAPSHOT_LIMIT=3 \
    SPIELKURS_INPUT="$dir/input" "$bin") >"$dir/stdout" 2>"$dir/stderr" ||
    fail "$name: the game ended with status $? ($(tr '\n' ' ' <"$dir/stderr"))"
  local c="$WORK/check_pixel"
  "$c" "$dir/out/frame-000002.png" 5 5 0000ff && "$c" "$dir/out/frame-000002.png" 15 15 ff00ff &&
    "$c" "$dir/out/final.png" 5 5 00ff00 && "$c" "$dir/out/final.png" 29 29 ffff00 &&
    "$c" "$dir/out/final.png" 30 30 00ff00 || fail "$name: the captured frames are not the game's"
}

# 1. find_package(spielkurs) against the installed prefix.
find_package_game() {
  cmake -S "$HERE/find_package" -B "$WORK/find_package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$WORK/prefix" -DCMAKE_CXX_FLAGS="${GAME_FLAGS[*]}" \
    >"$WORK/find_package.log" &&
    cmake --build "$WORK/find_package" >>"$WORK/find_package.log" &&
    run_game find_package "$WORK/find_package/my_game"
}
timed "find_package: built and ran the game" find_package_game

# 2. pkg-config and plain g++; the libraries come after the game's source, as static ones must.
pkg_config_game() {
  mkdir -p "$WORK/pkg_config"
  local flags
  flags="$(PKG_CONFIG_PATH="$PC_DIR" pkg-config --cflags --libs spielkurs)" &&
    # shellcheck disable=SC2086
    "$CXX" "${GAME_FLAGS[@]}" -O2 "$HERE/game.cpp" $flags -o "$WORK/pkg_config/my_game" &&
    run_game pkg_config "$WORK/pkg_config/my_game" &&
    # The runtime's own state is out of a game's reach.
    printf '#include "state/display.hpp"\n' >"$WORK/pkg_config/pokes.cpp" &&
    # shellcheck disable=SC2086
    ! "$CXX" -fsyntax-only "$WORK/pkg_config/pokes.cpp" $flags 2>/dev/null
}
timed "pkg-config: built and ran the game with $CXX" pkg_config_game

# 2b. The runtime of one compiler under a game of the other, both ways: the headers hold nothing
# that only one of them understands, and the libraries link with either.
command -v "$OTHER_CXX" >/dev/null || fail "$OTHER_CXX is not installed (the fuzzing packages bring it)"
timed "runtime and frame built by $OTHER_CXX and installed into $WORK/prefix-other" \
  library "$OTHER_CXX" "$WORK/library-other" "$WORK/prefix-other"
# The game built by `compiler` with pkg-config against the runtime installed in `prefix`.
crossed_game() {
  local name="$1" compiler="$2" prefix="$3" flags pc
  pc="$(dirname "$(find "$prefix" -name spielkurs.pc | head -n 1)")"
  mkdir -p "$WORK/$name"
  flags="$(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs spielkurs)" &&
    # shellcheck disable=SC2086
    "$compiler" "${GAME_FLAGS[@]}" -O2 "$HERE/game.cpp" $flags -o "$WORK/$name/my_game" &&
    run_game "$name" "$WORK/$name/my_game"
}
timed "the runtime of $CXX under a game of $OTHER_CXX" crossed_game crossed "$OTHER_CXX" "$WORK/prefix"
timed "the runtime of $OTHER_CXX under a game of $CXX" crossed_game crossed-back "$CXX" "$WORK/prefix-other"

# 3. add_subdirectory of the course's source tree: nothing but the runtime and the frame needed.
subdirectory_game() {
  cmake -S "$HERE/subdirectory" -B "$WORK/subdirectory" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSPIELKURS_SOURCE_DIR="$ROOT" -DCMAKE_CXX_FLAGS="${GAME_FLAGS[*]}" >"$WORK/subdirectory.log" &&
    cmake --build "$WORK/subdirectory" >>"$WORK/subdirectory.log" &&
    run_game subdirectory "$WORK/subdirectory/my_game" &&
    # Installing the project that holds the course installs the package as well.
    cmake --install "$WORK/subdirectory" --prefix "$WORK/subdirectory/prefix" \
      >>"$WORK/subdirectory.log" &&
    [ -n "$(find "$WORK/subdirectory/prefix" -name spielkursConfig.cmake)" ]
}
timed "add_subdirectory: built and ran the game" subdirectory_game

# 4. FetchContent, as docs/library.md shows it (from the source tree instead of a repository).
fetch_content_game() {
  cmake -S "$HERE/fetch_content" -B "$WORK/fetch_content" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSPIELKURS_SOURCE_DIR="$ROOT" -DCMAKE_CXX_FLAGS="${GAME_FLAGS[*]}" >"$WORK/fetch_content.log" &&
    cmake --build "$WORK/fetch_content" >>"$WORK/fetch_content.log" &&
    run_game fetch_content "$WORK/fetch_content/my_game"
}
timed "FetchContent: built and ran the game" fetch_content_game
# What the default build made besides the game and the libraries it links.
extra="$(cd "$WORK/subdirectory" && find . -path '*/CMakeFiles' -prune -o -type f \( -name '*.a' -o -perm -u+x \) \
  -print | sed 's|^\./||' | grep -v -E '(^|/)(my_game|libspielkurs_(runtime|frame|conductor|state|platform|pixels)\.a)$' |
  sort | tr '\n' ' ' || true)"
[ -z "$extra" ] || say "note: the subdirectory's default build also made: $extra"
say "all four ways build and run the game, and each compiler's runtime the other's game"
