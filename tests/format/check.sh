#!/usr/bin/env bash
# Every C and C++ file of the project is laid out as .clang-format says; names each one that is
# not, with the command that lays it out. Exit 77: clang-format is not installed.
# usage: check.sh <source dir>
set -uo pipefail
root="$1"
command -v clang-format >/dev/null || { echo "SKIP: clang-format is not installed"; exit 77; }
cd "$root" || exit 1
if [ -d .git ] || [ -f .git ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.c' '*.h')
else
  mapfile -t files < <(find . \( -name build -o -name node_modules -o -name out -o -name run \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C or C++ files found under $root"; exit 1; }
off=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || off+=("$f")
done
if [ ${#off[@]} -gt 0 ]; then
  printf 'FAIL: not laid out as .clang-format says: %s\n' "${off[*]}"
  printf 'lay them out with: clang-format -i %s\n' "${off[*]}"
  exit 1
fi
echo "${#files[@]} files laid out as .clang-format says"
