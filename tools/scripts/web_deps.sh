#!/usr/bin/env bash
# web_deps.sh: libpng and zlib for the browser build, built once with emscripten from Debian's
# source packages into <folder>/prefix (lib/libpng16.a, lib/libz.a, include/), which the web
# preset names as SPIELKURS_WEB_PNG_ROOT. ./kurs web runs it before every web build.
#
# usage: tools/scripts/web_deps.sh [folder]   (default: build/web-deps of the checkout)
#
# The prefix is reused as long as it was built by this very script with the same emcc; otherwise
# it is built again. It appears whole or not at all: it is built in a folder of its own and renamed
# into place, under a lock beside the folder, so that two builds at once wait for each other.
# The sources come through apt from Debian's source archive (the same suites as the machine's own
# packages): apt checks each .dsc against the signed Sources index, and this script checks every
# tarball against the .dsc before it unpacks anything. Debian's patches are applied, so that the
# page decodes with Debian's libpng, as the desktop does (the patches are mostly the decoder's
# security fixes).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
DEPS="$(mkdir -p "${1:-$ROOT/build/web-deps}" && cd "${1:-$ROOT/build/web-deps}" && pwd)"
PREFIX="$DEPS/prefix"
JOBS=6

say() { printf 'kurs: %s\n' "$*"; }
die() { printf 'kurs: %s\n' "$*" >&2; exit 1; }

command -v emcc >/dev/null || die "the browser's libpng needs emscripten (apt-get install emscripten)"
# What the prefix was built by: this script and the compiler.
recipe="$(sha256sum <"${BASH_SOURCE[0]}" | cut -d' ' -f1) $(emcc --version 2>/dev/null | head -n 1)"
built() { [ -f "$PREFIX/recipe" ] && [ "$(cat "$PREFIX/recipe")" = "$recipe" ]; }
built && exit 0

exec 9>>"$DEPS.lock"
if ! flock -n 9; then
  say "waiting for another build of the browser's libpng and zlib..."
  flock 9
fi
built && exit 0

start=$SECONDS
# What a build that was stopped left behind: only the lock's holder builds.
rm -rf "$DEPS"/work.*
work="$(mktemp -d "$DEPS/work.XXXXXX")"
trap 'rm -rf "$work"' EXIT
log="$work/log"
# A step's messages are shown only when it fails.
step() {
  local what="$1"
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    die "$what failed (its last messages are above)"
  fi
}

# apt on lists of its own: the machine's Debian suites as source suites. The security suite is
# left out: where it is reachable for packages its source pool need not be, and apt would take its
# newer version and fail; Debian's point releases carry its fixes into the main suite.
apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/get"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types: deb$/Types: deb-src/' "$f" |
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types:.*deb-src/ && !/security/' >"$apt_dir/parts/${f##*/}"
done
{ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
  sed -n '/security/d; s/^deb /deb-src /p' >"$apt_dir/sources.list"
# apt downloads as its own user where there is one: the folders it writes to are that user's.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chmod 755 "$work"
  chown _apt "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/get"
fi
apt_get() {
  apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" "$@"
}
fetch() {
  apt_get update && (cd "$work/get" && apt_get source --download-only libpng1.6 zlib)
}
say "fetching the sources of libpng and zlib from Debian for the browser build"
if ! fetch >>"$log" 2>&1; then
  tail -n 20 "$log" >&2
  die "could not download the sources of libpng1.6 and zlib from Debian's source archive (apt's messages are above); the browser build decodes PNG files with them"
fi

# Each source package: exactly one .dsc, and every file it names with the hash it gives.
unpack() {
  local name="$1" dir="$2" dsc
  dsc=("$work/get/${name}"_*.dsc)
  [ ${#dsc[@]} -eq 1 ] && [ -f "${dsc[0]}" ] || die "apt brought no single ${name}_*.dsc: ${dsc[*]}"
  local sums
  sums="$(awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f && NF == 3 { print $1 "  " $3 }' "${dsc[0]}")"
  [ -n "$sums" ] || die "${dsc[0]##*/} lists no SHA-256 sums"
  (cd "$work/get" && sha256sum --quiet -c <<<"$sums") >>"$log" 2>&1 ||
    die "the files of ${dsc[0]##*/} do not match its SHA-256 sums: nothing of them is used"
  mkdir -p "$dir"
  local f
  while read -r _ f; do
    case "$f" in
      *.orig.tar.*) tar -xf "$work/get/$f" -C "$dir" --strip-components=1 ;;
      *.debian.tar.*) tar -xf "$work/get/$f" -C "$dir" ;;
      *.asc) ;;  # the upstream signature of a tarball, checked by its hash like the rest
      *) die "${dsc[0]##*/} names $f, which is no tarball this script knows" ;;
    esac
  done <<<"$sums"
  # Debian's patches in their order (a quilt series: one file a line, # for a comment).
  local p
  if [ -f "$dir/debian/patches/series" ]; then
    while read -r p _; do
      case "$p" in "" | \#*) continue ;; esac
      patch -d "$dir" -p1 -s -f --no-backup-if-mismatch <"$dir/debian/patches/$p" >>"$log" 2>&1 ||
        die "Debian's patch $p does not apply to ${dsc[0]##*/}"
    done <"$dir/debian/patches/series"
  fi
  basename "${dsc[0]}" .dsc >>"$work/versions"
}
unpack zlib "$work/zlib"
unpack libpng1.6 "$work/libpng"

out="$work/prefix"
mkdir -p "$out/lib" "$out/include" "$out/licences" "$work/zlib-objects"
# zlib's library sources, compiled as its own configure does on Linux (unistd.h and stdarg.h);
# both libraries at -O2, as Debian builds them.
zlib_sources=(adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr
  gzclose gzlib gzread gzwrite)
compile_zlib() {
  local s objects=()
  for s in "${zlib_sources[@]}"; do objects+=("$work/zlib-objects/$s.o"); done
  printf '%s\n' "${zlib_sources[@]}" | xargs -P "$JOBS" -I{} \
    emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$work/zlib/{}.c" -o "$work/zlib-objects/{}.o" &&
    emar rcs "$out/lib/libz.a" "${objects[@]}" &&
    cp "$work/zlib/zlib.h" "$work/zlib/zconf.h" "$out/include/"
}
step "building zlib with emscripten" compile_zlib
step "configuring libpng for emscripten" emcmake cmake -S "$work/libpng" -B "$work/libpng-build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$work/libpng-install" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$out/lib/libz.a" -DZLIB_INCLUDE_DIR="$out/include"
step "building libpng with emscripten" cmake --build "$work/libpng-build" -j "$JOBS"
step "installing libpng" cmake --install "$work/libpng-build"
cp "$work/libpng-install/lib/libpng16.a" "$out/lib/"
cp "$work/libpng-install/include/png.h" "$work/libpng-install/include/pngconf.h" \
  "$work/libpng-install/include/pnglibconf.h" "$out/include/"
cp "$work/libpng/LICENSE" "$out/licences/libpng"
cp "$work/zlib/debian/copyright" "$out/licences/zlib"
cp "$work/versions" "$out/versions"
printf '%s\n' "$recipe" >"$out/recipe"

# Into place whole: the old prefix (another recipe's) goes aside first.
rm -rf "$PREFIX.old"
[ ! -e "$PREFIX" ] || mv "$PREFIX" "$PREFIX.old"
mv "$out" "$PREFIX"
rm -rf "$PREFIX.old"
say "built $(paste -sd ' ' "$PREFIX/versions") for the browser in $((SECONDS - start)) s (${PREFIX#"$ROOT/"})"
