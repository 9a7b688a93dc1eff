# The lessons for ./kurs and the test scripts, as cmake/lessons.cmake reads them: that file is the
# one reader of demos/<name>/lesson.txt, asked here as a script; sourced.
#
#   lessons_read <demos dir>   fills LESSONS (names in course order) and the maps LESSON_NUMBER,
#                              LESSON_KIND, LESSON_SUMMARY, LESSON_CONTROLS, LESSON_KEYS and
#                              LESSON_IMAGES (space separated); on a fault it prints the reader's
#                              one line "<file>:<line>: <what>" on standard error and returns 1
#   lesson_read_one <dir> <name> reads <dir>/<name>/lesson.txt alone into the same maps
#   lessons_stage <demos dir> <name> <generated images dir> <files dir>
#                              copies exactly the images the lesson names into <files dir>:
#                              each from demos/<name>/files/, else from the generator's folder

LESSONS_READER="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake" && pwd)/lessons.cmake"

# Prints one fault line (after LESSON_FAULT_PREFIX) and fails.
_lesson_fault() {
  printf '%s%s\n' "${LESSON_FAULT_PREFIX:-}" "$*" >&2
  return 1
}

lessons_read() {
  LESSONS=()
  declare -gA LESSON_NUMBER=() LESSON_KIND=() LESSON_SUMMARY=() LESSON_CONTROLS=() LESSON_KEYS=() \
    LESSON_IMAGES=()
  _lessons_ask -DSPIELKURS_DEMOS="$1"
}

# Reads the one lesson <demos dir>/<name>/ alone into the maps beside those read before (a
# learner's copy, whose number others share).
lesson_read_one() {
  declare -gA LESSON_NUMBER LESSON_KIND LESSON_SUMMARY LESSON_CONTROLS LESSON_KEYS LESSON_IMAGES
  _lessons_ask -DSPIELKURS_DEMOS="$1" -DSPIELKURS_LESSON="$2"
}

_lessons_ask() {
  local said status=0 us=$'\x1f'
  command -v cmake >/dev/null ||
    { _lesson_fault "reading the lessons needs cmake (apt-get install cmake)"; return 1; }
  said="$(cmake "$@" -P "$LESSONS_READER" 2>&1)" || status=$?
  local what number name kind summary controls keys images
  while IFS="$us" read -r what number name kind summary controls keys images; do
    case "$what" in
      "-- fault") _lesson_fault "$number"; return 1 ;;
      "-- lesson")
        LESSONS+=("$name")
        LESSON_NUMBER[$name]="$number" LESSON_KIND[$name]="$kind"
        LESSON_SUMMARY[$name]="$summary" LESSON_CONTROLS[$name]="$controls"
        LESSON_KEYS[$name]="$keys" LESSON_IMAGES[$name]="$images" ;;
    esac
  done <<<"$said"
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$said" >&2
    _lesson_fault "reading the lessons with $LESSONS_READER failed (CMake's messages are above)"
    return 1
  fi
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
