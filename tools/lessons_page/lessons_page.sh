#!/usr/bin/env bash
# Writes docs/lessons.md, the page of the course's lessons, from each lesson's header comment and
# its lesson.txt (as cmake/lessons.cmake reads them); with --check, fails when the page kept in
# docs/ is not the one the lessons give. Only the lessons under version control are on the page,
# so that a lesson of one's own, fresh from ./kurs new, leaves the check alone. The course's table
# in README.md, between its markers <!-- course --> and <!-- /course -->, is made and checked the
# same way.
#
# usage: lessons_page.sh [--check] <source dir> <page.md>
set -uo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
[ $# -eq 2 ] || { echo "usage: lessons_page.sh [--check] <source dir> <page.md>" >&2; exit 2; }
root="$(cd "$1" && pwd)" page="$2"
. "$root/tools/scripts/lessons.sh"
LESSON_FAULT_PREFIX="lessons_page: "
lessons_read "$root/demos" || exit 1

tracked() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    [ -n "$(git -C "$root" ls-files "demos/$1/lesson.txt")" ]
  fi
}

# The comment at the top of a lesson's main.cpp as Markdown: its first line ("Lesson: ...") is
# left to the heading, "Controls:" and "Operations:" become items, other paragraphs stay as they
# are, each joined into one line.
header() {
  awk '
    function flush() {
      if (text == "") return
      if (printed && !(item && last_item)) print ""
      print text
      printed = 1; last_item = item; text = ""; item = 0
    }
    !/^\/\// { exit }
    { sub(/^\/\/ ?/, "") }
    NR == 1 { next }
    /^$/ { flush(); next }
    /^(Controls|Operations):/ {
      flush(); key = $0; sub(/:.*/, "", key); sub(/^[A-Za-z]+: */, "")
      item = 1; text = "- **" key ":** " $0; next
    }
    { sub(/^ +/, ""); text = text == "" ? $0 : text " " $0 }
    END { flush() }
  ' "$1"
}

title() { sed -n '1s|^// Lesson: *||p' "$1" | sed 's/\.$//'; }

cell() { printf '%s' "$1" | sed 's/|/\\|/g'; }

codes() {
  local w out=""
  for w in $1; do out+="${out:+ }\`$w\`"; done
  printf '%s' "${out:-none}"
}

make_page() {
  printf '# The lessons\n\n'
  printf '<!-- Made by tools/lessons_page/lessons_page.sh from each lesson'"'"'s header comment and its lesson.txt;\n'
  printf '     edit those and run `cmake --build --preset dev --target lessons_page`. -->\n\n'
  printf 'The course in order, numbered as `./kurs list` and the browser page number them: what each lesson\n'
  printf 'shows, its controls and the operations it introduces, as its own file says at its top. How the\n'
  printf 'lessons behave in every detail is in [the lessons in detail](lessons_in_detail.md).\n\n'
  local name
  for name in "${LESSONS[@]}"; do
    tracked "$name" || continue
    printf -- '- [%s. %s](#%s-%s)\n' "${LESSON_NUMBER[$name]}" "$name" "${LESSON_NUMBER[$name]}" "${name//_/_}"
  done
  printf '\n'
  for name in "${LESSONS[@]}"; do
    tracked "$name" || continue
    local main="$root/demos/$name/main.cpp" kind picture=""
    printf '## %s. %s\n\n' "${LESSON_NUMBER[$name]}" "$name"
    printf '*Lesson: %s.* %s\n\n' "$(title "$main")" "${LESSON_SUMMARY[$name]}"
    if [ -f "$root/docs/pictures/$name.webp" ]; then picture="pictures/$name.webp"
    elif [ -f "$root/docs/$name.png" ]; then picture="$name.png"
    elif [ -f "$root/demos/$name/picture.png" ]; then picture="../demos/$name/picture.png"
    fi
    [ -z "$picture" ] || printf '![%s](%s)\n\n' "$name" "$picture"
    header "$main"
    printf '\n'
    if [ "${LESSON_KIND[$name]}" = fullscreen ]; then kind="\`fullscreen\`: on the demo frame"
    else kind="\`window\`: the runtime alone, no full-screen display"; fi
    printf '| | |\n|---|---|\n'
    printf '| kind | %s |\n' "$kind"
    printf '| controls | %s |\n' "$(cell "${LESSON_CONTROLS[$name]}")"
    printf '| keys | %s |\n' "$(codes "${LESSON_KEYS[$name]}")"
    printf '| images | %s |\n' "$(codes "${LESSON_IMAGES[$name]}")"
    printf '| program | [`demos/%s/main.cpp`](../demos/%s/main.cpp) |\n\n' "$name" "$name"
  done
}

# The README's table of the course: number, name (linked to its entry), what it shows, picture.
make_table() {
  printf '| | lesson | what it shows | picture |\n| --- | --- | --- | --- |\n'
  local name picture
  for name in "${LESSONS[@]}"; do
    tracked "$name" || continue
    picture="-"
    if [ -f "$root/docs/pictures/$name.webp" ]; then
      picture="<img src=\"docs/pictures/$name.webp\" width=\"200\" alt=\"$name\">"
    elif [ -f "$root/docs/$name.png" ]; then
      picture="<img src=\"docs/$name.png\" width=\"200\" alt=\"$name\">"
    fi
    printf '| %s | [%s](docs/lessons.md#%s-%s) | %s | %s |\n' "${LESSON_NUMBER[$name]}" "$name" \
      "${LESSON_NUMBER[$name]}" "$name" "$(cell "${LESSON_SUMMARY[$name]}")" "$picture"
  done
}

# The README with its course table made anew.
make_readme() {
  local readme="$root/README.md" line inside=0 seen=0
  while IFS= read -r line || [ -n "$line" ]; do
    if [ "$line" = "<!-- course -->" ]; then
      printf '%s\n' "$line"
      make_table
      inside=1 seen=1
    elif [ "$line" = "<!-- /course -->" ]; then
      printf '%s\n' "$line"
      inside=0
    elif [ $inside -eq 0 ]; then
      printf '%s\n' "$line"
    fi
  done <"$readme"
  [ $seen -eq 1 ] || { echo "lessons_page: README.md has no <!-- course --> marker" >&2; return 1; }
}

text="$(make_page)" || exit 1
text+=$'\n'
readme="$(make_readme)" || exit 1
readme+=$'\n'
if [ $check -eq 1 ]; then
  status=0
  if [ ! -f "$page" ] || [ "$(cat "$page")"$'\n' != "$text" ]; then
    echo "lessons_page: $page is not the page the lessons give: write it again with" \
      "\`cmake --build --preset dev --target lessons_page\`" >&2
    diff <(printf '%s' "$text") "$page" | head -n 20 >&2
    status=1
  fi
  if [ "$(cat "$root/README.md")"$'\n' != "$readme" ]; then
    echo "lessons_page: the course table of README.md is not the one the lessons give: write it" \
      "again with \`cmake --build --preset dev --target lessons_page\`" >&2
    diff <(printf '%s' "$readme") "$root/README.md" | head -n 20 >&2
    status=1
  fi
  [ $status -ne 0 ] || echo "lessons_page: $page and the README's table hold the ${#LESSONS[@]} lessons"
  exit $status
fi
printf '%s' "$text" >"$page"
printf '%s' "$readme" >"$root/README.md"
