#!/usr/bin/env bash
# Real key presses arrive in the keyboard snapshot under their keyboard codes.
. "$(dirname "$0")/lib.sh"
start_x 1024x768

cd "$WORK"
start_program probe "$BIN/kurs-tools/desktop_probe" keys
win="$(find_window Vollbild)" || fail "no display window: $(cat "$WORK/probe.err")"
wait_until 10 grep -q '^ready$' "$WORK/probe.out" || fail "the probe did not start"
wait_active "$win" || fail "the display window does not get the focus"

# The probe's lines of key changes so far.
seen() { grep -cE '^(down|up) ' "$WORK/probe.out"; }
# Holds a key until the probe has shown a change, and lets go until it has shown the next: the
# key is in at least one snapshot however slowly the passes come. A key that shows nothing is
# given up after a few seconds; the comparison below names it.
press_seen() {
  local before
  before="$(seen)"
  xdotool keydown "$1"
  wait_until 5 sh -c "[ \$(grep -cE '^(down|up) ' '$WORK/probe.out') -gt $before ]"
  xdotool keyup "$1"
  wait_until 5 sh -c "[ \$(grep -cE '^(down|up) ' '$WORK/probe.out') -gt $((before + 1)) ]"
}

# X key names and the codes the snapshot must show for them, across the whole keyboard. The
# keypad goes by its Num-Lock-off names, for which xdotool presses no Num Lock of its own; the right-hand
# modifiers are left to the unit test, as xdotool presses the left-hand ones with them.
keys=(
  "a 30" "z 44" "q 16" "p 25" "m 50" "1 2" "0 11" "minus 12" "space 57" "Return 28"
  "BackSpace 14" "Tab 15" "grave 41" "backslash 43" "slash 53"
  "F1 59" "F10 68" "F11 87" "F12 88"
  "Up 200" "Left 203" "Right 205" "Down 208"
  "Insert 210" "Delete 211" "Home 199" "End 207" "Prior 201" "Next 209"
  "KP_Home 71" "KP_Begin 76" "KP_Insert 82" "KP_Add 78" "KP_Subtract 74" "KP_Multiply 55"
  "KP_Divide 181" "KP_Enter 156" "KP_Delete 83"
  "Shift_L 42" "Control_L 29" "Alt_L 56" "Super_L 219"
  "Caps_Lock 58" "Num_Lock 69" "Scroll_Lock 70" "Pause 197" "Menu 221"
)
expected=""
for entry in "${keys[@]}"; do
  read -r name code <<<"$entry"
  press_seen "$name"
  expected+="down $code"$'\n'"up $code"$'\n'
done
got="$(grep -E '^(down|up) ' "$WORK/probe.out")"
[ "$got"$'\n' = "$expected" ] || {
  diff <(printf '%s' "$expected") <(printf '%s\n' "$got") | head -n 20
  fail "the snapshots did not show the expected codes (above: expected < > got)"
}

# Both keys held: the snapshot holds both at once.
before="$(seen)"
xdotool keydown Left keydown Up
wait_until 5 sh -c "[ \$(grep -cE '^(down|up) ' '$WORK/probe.out') -ge $((before + 2)) ]"
xdotool keyup Left keyup Up
wait_until 5 sh -c "[ \$(grep -cE '^(down|up) ' '$WORK/probe.out') -ge $((before + 4)) ]"
tail -n 4 "$WORK/probe.out" | sort | tr '\n' ' ' | grep -q 'down 200 down 203 up 200 up 203' ||
  fail "two keys held together: $(tail -n 4 "$WORK/probe.out" | tr '\n' ' ')"

press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
say "ok ($(grep -c '^down' "$WORK/probe.out") key presses seen; $(grep '^frames' "$WORK/probe.out"))"
