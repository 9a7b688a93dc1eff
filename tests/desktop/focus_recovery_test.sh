#!/usr/bin/env bash
# Switching to another program and back: the keyboard reads fail while away, and the next flip
# after the return reloads the sprites from their files.
. "$(dirname "$0")/lib.sh"
start_x 1024x768
need_tools xlogo

cd "$WORK"
convert -size 100x100 xc:'#ff0000' -type truecolor BMP3:sprite.bmp
start_program probe "$BIN/kurs-tools/desktop_probe" sprite sprite.bmp
win="$(find_window Vollbild)" || fail "no display window: $(cat "$WORK/probe.err")"
wait_until 10 grep -q '^ready$' "$WORK/probe.out" || fail "the probe did not start"
sleep 0.5

# 800 x 600 fills 1024 x 768 at 1.28: the 100 x 100 sprite covers the top-left 128 x 128.
shows() { screenshot "$WORK/shot.png" && [ "$(pixel "$WORK/shot.png" 60 60)" = "$1" ] && [ "$(pixel "$WORK/shot.png" 600 400)" = "0,0,255" ]; }
wait_until 5 shows 255,0,0 || fail "the sprite does not show red on blue: $(pixel "$WORK/shot.png" 60 60)"

# A new file alone changes nothing: the sprite was converted when it was loaded.
convert -size 100x100 xc:'#ffff00' -type truecolor BMP3:sprite.bmp
sleep 0.5
shows 255,0,0 || fail "the sprite changed without a reload: $(pixel "$WORK/shot.png" 60 60)"

# Away: another program takes the focus; keys do not reach the snapshot, not even Escape.
xlogo -geometry 300x300+10+10 &
STARTED_PIDS+=($!)
other="$(find_window xlogo)" || fail "xlogo did not start"
xdotool windowactivate --sync "$other" || fail "cannot activate xlogo"
sleep 0.5
press a
press Escape
sleep 0.3
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "Escape pressed in another program ended the probe"
grep -q '^down' "$WORK/probe.out" && fail "keys pressed in another program reached the snapshot"

# Back: the first flip finds the surfaces lost and reloads the sprite from its new file.
xdotool windowactivate --sync "$win" || fail "cannot activate the display window"
wait_until 5 shows 255,255,0 || fail "the sprite was not reloaded after the return: $(pixel "$WORK/shot.png" 60 60)"
press b
grep -q '^down 48$' "$WORK/probe.out" || fail "keys do not arrive after the return"

press Escape
program_status 10
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Escape: $(cat "$WORK/probe.err")"
say "ok"
