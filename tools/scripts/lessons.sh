# The lesson descriptions (demos/<name>/lesson.txt) for ./kurs and the test scripts; sourced.
# cmake/lessons.cmake reads the same files for the build, with the same rules and messages.
#
#   lessons_read <demos dir>   fills LESSONS (names in course order) and the maps LESSON_NUMBER,
#                              LESSON_KIND, LESSON_SUMMARY, LESSON_CONTROLS, LESSON_KEYS and
#                              LESSON_IMAGES (space separated); on a fault it prints one line
#                              "<file>:<line>: <what>" on standard error and returns 1
#   lessons_stage <demos dir> <name> <generated images dir> <files dir>
#                              copies exactly the images the lesson names into <files dir>:
#                              each from demos/<name>/files/, else from the generator's folder

LESSON_FIELDS=(number kind summary controls keys images)
LESSON_REQUIRED=(number kind summary controls)

# Prints one fault line (after LESSON_FAULT_PREFIX) and fails; paths are shown from the
# project's root (demos/...).
_lesson_fault() {
  printf '%s%s\n' "${LESSON_FAULT_PREFIX:-}" "$*" >&2
  return 1
}

# Reads one description into the maps; $1 the demos dir, $2 the lesson's name.
_lesson_read_one() {
  local demos="$1" name="$2"
  local file="$demos/$name/lesson.txt" shown="demos/$name/lesson.txt"
  local -A seen=()
  local n=0 text key value field
  while IFS= read -r text || [ -n "$text" ]; do
    n=$((n + 1))
    text="${text%$'\r'}"
    text="${text%%#*}"
    # Trailing and leading blanks go; a line of blanks is no line.
    text="${text#"${text%%[![:space:]]*}"}"
    text="${text%"${text##*[![:space:]]}"}"
    [ -n "$text" ] || continue
    if [[ ! "$text" =~ ^([A-Za-z_]+)[[:space:]]*:(.*)$ ]]; then
      _lesson_fault "$shown:$n: expected \"key: value\", not \"$text\""
      return 1
    fi
    key="${BASH_REMATCH[1]}"
    value="${BASH_REMATCH[2]}"
    value="${value#"${value%%[![:space:]]*}"}"
    local known=0
    for field in "${LESSON_FIELDS[@]}"; do [ "$field" = "$key" ] && known=1; done
    if [ $known -eq 0 ]; then
      _lesson_fault "$shown:$n: unknown key \"$key\" (the keys are: ${LESSON_FIELDS[*]})"
      return 1
    fi
    if [ -n "${seen[$key]:-}" ]; then
      _lesson_fault "$shown:$n: \"$key\" is given twice (first in line ${seen[$key]})"
      return 1
    fi
    seen[$key]=$n
    if [[ "$value" =~ [[:cntrl:]] ]]; then
      _lesson_fault "$shown:$n: \"$key\" holds a control character"
      return 1
    fi
    case "$key" in
      number)
        if [[ ! "$value" =~ ^[1-9][0-9]{0,3}$ ]]; then
          _lesson_fault "$shown:$n: number must be a whole number from 1 to 9999, not \"$value\""
          return 1
        fi
        LESSON_NUMBER[$name]="$value" ;;
      kind)
        if [ "$value" != fullscreen ] && [ "$value" != window ]; then
          _lesson_fault "$shown:$n: kind must be fullscreen or window, not \"$value\""
          return 1
        fi
        LESSON_KIND[$name]="$value" ;;
      summary | controls)
        if [ -z "$value" ]; then
          _lesson_fault "$shown:$n: $key is empty"
          return 1
        fi
        if [ "$key" = summary ]; then LESSON_SUMMARY[$name]="$value"; else LESSON_CONTROLS[$name]="$value"; fi ;;
      keys)
        local k words
        read -ra words <<<"$value"
        for k in "${words[@]}"; do
          if [[ ! "$k" =~ ^[A-Z][A-Za-z0-9]*$ ]]; then
            _lesson_fault "$shown:$n: \"$k\" is not a key name (as KeyboardEvent.code names them: ArrowLeft, KeyA, Space, Escape)"
            return 1
          fi
        done
        LESSON_KEYS[$name]="${words[*]}" ;;
      images)
        local i words
        read -ra words <<<"$value"
        for i in "${words[@]}"; do
          if [[ ! "$i" =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]*$ ]]; then
            _lesson_fault "$shown:$n: \"$i\" is not the name of a file in files/"
            return 1
          fi
        done
        LESSON_IMAGES[$name]="${words[*]}" ;;
    esac
  done <"$file"
  for field in "${LESSON_REQUIRED[@]}"; do
    if [ -z "${seen[$field]:-}" ]; then
      _lesson_fault "$shown: no \"$field:\" line (every lesson needs ${LESSON_REQUIRED[*]})"
      return 1
    fi
  done
  LESSON_KEYS[$name]="${LESSON_KEYS[$name]:-}"
  LESSON_IMAGES[$name]="${LESSON_IMAGES[$name]:-}"
}

lessons_read() {
  local demos="$1" dir name
  LESSONS=()
  declare -gA LESSON_NUMBER=() LESSON_KIND=() LESSON_SUMMARY=() LESSON_CONTROLS=() LESSON_KEYS=() \
    LESSON_IMAGES=()
  local -A by_number=()
  local found=()
  for dir in "$demos"/*/; do
    [ -d "$dir" ] || continue
    name="$(basename "$dir")"
    if [ -f "$dir/main.cpp" ] && [ ! -f "$dir/lesson.txt" ]; then
      _lesson_fault "demos/$name: main.cpp without lesson.txt; every lesson needs its description (./kurs new makes both)"
      return 1
    fi
    if [ -f "$dir/lesson.txt" ] && [ ! -f "$dir/main.cpp" ]; then
      _lesson_fault "demos/$name: lesson.txt without main.cpp"
      return 1
    fi
    [ -f "$dir/main.cpp" ] || continue
    if [[ ! "$name" =~ ^[A-Za-z][A-Za-z0-9_]*$ ]]; then
      _lesson_fault "demos/$name: a lesson's folder name is letters, digits and _, starting with a letter"
      return 1
    fi
    _lesson_read_one "$demos" "$name" || return 1
    local number="${LESSON_NUMBER[$name]}"
    if [ -n "${by_number[$number]:-}" ]; then
      _lesson_fault "demos/$name/lesson.txt: number $number is taken by demos/${by_number[$number]}/lesson.txt"
      return 1
    fi
    by_number[$number]="$name"
    found+=("$(printf '%04d %s' "$number" "$name")")
  done
  local line
  while IFS= read -r line; do
    [ -n "$line" ] && LESSONS+=("${line#* }")
  done < <(printf '%s\n' "${found[@]}" | sort)
  return 0
}

lessons_stage() {
  local demos="$1" name="$2" generated="$3" dest="$4" image images
  read -ra images <<<"${LESSON_IMAGES[$name]}"
  rm -rf "$dest"
  mkdir -p "$dest"
  for image in "${images[@]}"; do
    if [ -f "$demos/$name/files/$image" ]; then
      cp "$demos/$name/files/$image" "$dest/$image"
    elif [ -n "$generated" ] && [ -f "$generated/$image" ]; then
      cp "$generated/$image" "$dest/$image"
    else
      _lesson_fault "$name needs files/$image (its lesson.txt names it): put the file into demos/$name/files/"
      return 1
    fi
  done
}

# Whether every image of the lesson is in its own files/ folder (else the generator draws some).
lessons_own_images() {
  local demos="$1" name="$2" image images
  read -ra images <<<"${LESSON_IMAGES[$name]}"
  for image in "${images[@]}"; do
    [ -f "$demos/$name/files/$image" ] || return 1
  done
}
