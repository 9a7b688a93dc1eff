#!/usr/bin/env bash
# Message boxes on a real X server: title in the title bar, the text in the body (Windows-1252
# shown right), Enter dismisses; also over the open full-screen display.
. "$(dirname "$0")/lib.sh"
start_x 1024x768
[ -x "$BIN/kurs-tools/reference_box" ] || skip "reference_box is not built (no SDL)"

cd "$WORK"
# Shows the box of `name` (a program started last), takes its picture into `shot`, presses Enter.
# Checks the title (UTF-8 in _NET_WM_NAME) and that the box ends with result 1.
dismiss_box() {
  local name="$1" title="$2" shot="$3" box
  box="$(find_window "$title")" || fail "$name: no box titled \"$title\": $(cat "$WORK/$name.err")"
  xprop -id "$box" _NET_WM_NAME | grep -qF "= \"$title\"" || fail "$name: title is $(xprop -id "$box" _NET_WM_NAME)"
  sleep 0.3
  import -window "$box" "$shot"
  xdotool windowactivate --sync "$box" 2>/dev/null
  press Return
  program_status 10
  local status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$WORK/$name.err")"
  grep -qx 'result 1' "$WORK/$name.out" || fail "$name: the box gave $(cat "$WORK/$name.out")"
  window_gone "$title" || fail "$name: the box is still there"
  return 0
}

# The runtime's box, texts in Windows-1252 ("Grüße € “x”"), against SDL's own with UTF-8 texts.
start_program probe "$BIN/kurs-tools/desktop_probe" message $'Fehler \xe4' $'Gr\xfc\xdfe \x80 \x93x\x94'
dismiss_box probe "Fehler ä" "$WORK/runtime.png"
start_program reference "$BIN/kurs-tools/reference_box" "Fehler ä" "Grüße € “x”"
dismiss_box reference "Fehler ä" "$WORK/reference.png"
start_program other "$BIN/kurs-tools/reference_box" "Fehler ä" "Grusse E 'x'"
dismiss_box other "Fehler ä" "$WORK/other.png"

[ "$(pixels_differ "$WORK/reference.png" "$WORK/other.png")" != 0 ] ||
  fail "boxes with different texts look alike: the pictures cannot tell texts apart"
[ "$(pixels_differ "$WORK/runtime.png" "$WORK/reference.png")" = 0 ] ||
  fail "the runtime's box does not show \"Grüße € “x”\" ($(pixels_differ "$WORK/runtime.png" "$WORK/reference.png") pixels differ)"

# Over the open display: the box comes up in front of it and takes Enter; the ending follows.
start_program display "$BIN/kurs-tools/desktop_probe" display-message Fehler "Konnte kein Vollbild erstellen "
find_window Vollbild >/dev/null || fail "no display window: $(cat "$WORK/display.err")"
dismiss_box display Fehler "$WORK/display.png"
window_gone Vollbild || fail "the display window is still there"
say "ok"
