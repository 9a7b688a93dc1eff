# Shared by the desktop tests: a private X server with a window manager, keys, screenshots.
# Sourced by each *_test.sh; every wait is bounded, and everything started is stopped on exit.

BIN="$(cd "${1:?usage: $0 <bin dir>}" && pwd)"
SKIP=77
# In the sanitizer build: X's client libraries and the OpenGL drivers keep memory until the end,
# and a driver unloaded at exit leaves frames no suppression can name. Leaks of our own are the
# memcheck tests' business; here address and undefined-behaviour checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
STARTED_PIDS=()
WORK="$(mktemp -d)"

say() { printf '%s: %s\n' "$(basename "$0" .sh)" "$*"; }
fail() {
  say "FAIL: $*"
  exit 1
}
skip() {
  say "SKIP: $*"
  exit $SKIP
}

cleanup() {
  local i
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${STARTED_PIDS[$i]}" 2>/dev/null
  done
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= 0; i--)); do
    wait "${STARTED_PIDS[$i]}" 2>/dev/null
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

need_tools() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null 2>&1 || skip "$t is not installed (./kurs test installs it)"
  done
}

# Polls `cmd...` every 0.1 s until it succeeds or `seconds` have passed.
wait_until() {
  local seconds="$1"
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A fresh X server on a display number it picks itself (-displayfd: it binds the first free one,
# so no other server on the machine can take the same), WIDTHxHEIGHT, with openbox unless told
# otherwise; -retro gives the root window its patterned background and the cursor its classic
# shape. -noreset: by default the server resets whenever its last client leaves and drops every
# client that connected in that same moment, so a client starting just as another ends (openbox
# after a probe, a program after an xdotool call) failed to open the display now and then.
# The server's pid is in XVFB_PID.
start_x() {
  local size="${1:-1024x768}" wm="${2:-openbox}"
  need_tools Xvfb xdotool xwininfo convert
  local fifo="$WORK/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp -retro 3>"$fifo" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  STARTED_PIDS+=($XVFB_PID)
  # The number comes once the server takes connections.
  local number
  read -r -t 30 number <"$fifo" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  rm -f "$fifo"
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  if [ "$wm" = openbox ]; then
    need_tools openbox xlogo xprop
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    STARTED_PIDS+=($!)
    # Openbox is through its start-up once it manages a window: a small one comes, is framed
    # (listed among the clients) and goes again before the test begins.
    xlogo -geometry 16x16+0+0 >/dev/null 2>&1 &
    local probe=$!
    STARTED_PIDS+=($probe)
    wait_until 30 wm_manages_windows ||
      fail "openbox did not start: $(cat "$WORK/openbox.log")"
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    wait_until 10 sh -c '! xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 0x' ||
      fail "the window manager keeps a window that ended"
  fi
}
# True while the window manager lists a client window of its own.
wm_manages_windows() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 0x; }

# Starts a program in the background: its pid in PROGRAM_PID, output in $WORK/<name>.out/.err.
start_program() {
  local name="$1"
  shift
  timeout 60 "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  PROGRAM_PID=$!
  STARTED_PIDS+=($PROGRAM_PID)
}

# The exit status of the program started last, waiting at most `seconds`.
program_status() {
  local seconds="${1:-10}"
  wait_until "$seconds" sh -c "! kill -0 $PROGRAM_PID 2>/dev/null" || {
    kill "$PROGRAM_PID" 2>/dev/null
    fail "the program did not end within $seconds s"
  }
  wait "$PROGRAM_PID"
}

# The id of a visible window whose name is exactly `name`, waiting up to `seconds`. xwininfo
# reads every kind of name property; xdotool's search misses SDL's message boxes.
find_window() {
  local name="$1" seconds="${2:-10}" id=""
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$name\": (" | grep -o '0x[0-9a-f]*' | head -n 1); do
      xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && {
        printf '%s\n' "$id"
        return 0
      }
    done
    sleep 0.1
  done
  return 1
}
# Waits up to `seconds` until the window manager has the window `id` in front with the focus.
wait_active() { wait_until "${2:-10}" sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $(($1)) ]"; }
# True while a window of that exact name exists.
window_exists() { xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\": ("; }
# Waits up to `seconds` until no window of that exact name is left.
window_gone() { wait_until "${2:-5}" window_absent "$1"; }
window_absent() { ! window_exists "$1"; }

# Holds a key down for a few frames, since the program reads snapshots.
press() {
  xdotool keydown "$1"
  sleep 0.25
  xdotool keyup "$1"
  sleep 0.1
}

# A screenshot of the whole screen as PNG.
screenshot() { import -window root "$1" 2>/dev/null || xwd -root -silent | convert xwd:- "$1"; }
# The largest colour component anywhere in the picture, 0 to 255.
# The number of pixels in which two pictures differ (0: the same picture).
pixels_differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# The display window in front takes keys: after a press of Left, its picture is no longer the one
# in file $1.
takes_keys() {
  local win
  win="$(find_window Vollbild 10)" || return 1
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  press Left
  screenshot "$WORK/moved.png"
  [ "$(pixels_differ "$WORK/moved.png" "$1")" != 0 ]
}

brightest() { convert "$1" -format '%[fx:int(255*maxima)]' info:; }
# The colour of one pixel as "r,g,b".
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
