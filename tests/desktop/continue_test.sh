#!/usr/bin/env bash
# Replay, then live, on the desktop: sprite_steer steered with real key presses while recording,
# then started again with SPIELKURS_CONTINUE of that recording: its first picture has the steered
# copy where it was, keys move it on from there, and its recording holds both runs.
. "$(dirname "$0")/lib.sh"
need_tools compare
cd "$WORK"
mkdir -p files
"$BIN/kurs-tools/make_images" files >/dev/null || fail "make_images failed"

start_x 800x600
start_program sprite_steer env SPIELKURS_RECORD="$WORK/first.session" "$BIN/sprite_steer"
find_window Vollbild >/dev/null || fail "no display window: $(cat "$WORK/sprite_steer.err")"
sleep 0.7
xdotool keydown Right keydown Down
sleep 0.8
xdotool keyup Down
sleep 0.4
xdotool keyup Right
sleep 0.3
screenshot "$WORK/steered.png"
press Escape
program_status 10 || fail "sprite_steer: exit status $?: $(cat "$WORK/sprite_steer.err")"
grep -q ' down 205$' first.session || fail "the keys are not in the session: $(cat first.session)"

start_program continued env SPIELKURS_CONTINUE="$WORK/first.session" \
  SPIELKURS_RECORD="$WORK/second.session" "$BIN/sprite_steer"
wait_until 20 grep -q 'live from here' "$WORK/continued.err" ||
  fail "the second run did not go on live: $(cat "$WORK/continued.err")"
screenshot "$WORK/continued.png"
differ="$(pixels_differ "$WORK/continued.png" "$WORK/steered.png")"
[ "$differ" = 0 ] || fail "the first picture on going live differs from the steered one in $differ pixels"
takes_keys "$WORK/steered.png" || fail "the second run does not take keys after going on live"
press Escape
program_status 10 || fail "the second run: exit status $?: $(cat "$WORK/continued.err")"
# The second recording begins with the first one's keys and goes on with its own.
grep -q ' down 203$' second.session || fail "the live key is not in the second session: $(cat second.session)"
[ "$(grep -c ' down 205$' second.session)" = "$(grep -c ' down 205$' first.session)" ] ||
  fail "the second session does not hold the first one's keys: $(cat second.session)"
say "ok"
