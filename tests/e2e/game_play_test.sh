#!/usr/bin/env bash
# The real game under Xvfb (1920x1080) with a PulseAudio null sink, played with real key events:
# the title and its text, the HUD bars and the background, a key release that starts play, the
# volume keys, flight with the up arrow, the live music, Escape, and closing the window. Two end
# screens are shown by game_staged, the game started in that state. Screenshots go to SHOTS.
# Usage: game_play_test.sh KALVORA WM_DELETE_WINDOW GAME_STAGED SHOTS
set -euo pipefail
game=$1 closer=$2 staged=$3 shots=$4
. "$(dirname "$0")/lib.sh"
mkdir -p "$shots"

# Escape (or another way out) must end the program with code 0 and no logged error, its shut-down
# finished by itself rather than cut short by the exit's watchdog.
expect_clean_exit() {
    expect_game_exit "$1"
    if grep -F '[ error ]' "$GAME_LOG"; then fail "$1: errors logged"; fi
    if grep -F 'quitting without waiting' "$GAME_LOG"; then fail "$1: the shut-down did not finish"; fi
}

shot() { timeout 20 import -window root "$shots/$1.png" || fail "no screenshot $1"; }

# Takes the shot NAME again until COMMAND succeeds on it: wait_for SECONDS shot_shows NAME COMMAND...
shot_shows() {
    local name=$1
    shift
    shot "$name" && "$@"
}

# Pixels of exactly the colour R G B in the rectangle X Y W H of a shot. Exact, because a good
# essence's (10, 255, 0) is otherwise taken for the screens' green.
exact_colour() {   # exact_colour SHOT X Y W H R G B
    printf '%.0f' "$(convert "$shots/$1.png" -crop "${4}x${5}+${2}+${3}" +repage -fill black \
        +opaque "rgb($6,$7,$8)" -fill white -opaque "rgb($6,$7,$8)" -format '%[fx:mean*w*h]' info:)"
}

# Green (0, 255, 0) pixels where the text screens write: from (384, 540), the first row's baseline.
# The shortest line of text has some 3000 of them; the green ship, should it pass there, under 700.
text_pixels() { exact_colour "$1" 384 470 1100 220 0 255 0; }
text_shown() { [ "$(text_pixels "$1")" -gt "$2" ]; }   # text_shown SHOT PIXELS

# Pixels in which two shots differ in the HUD label colour (0, 50, 25), within rows y to y + h.
label_change() {
    local y=$3 h=$4
    for n in 1 2; do
        local file="$shots/$1.png"
        [ "$n" = 2 ] && file="$shots/$2.png"
        convert "$file" -crop "300x$h+0+$y" +repage -fill black +opaque "rgb(0,50,25)" \
            -fill white -opaque "rgb(0,50,25)" "$E2E_TMP/labels$n.png"
    done
    compare -metric AE "$E2E_TMP/labels1.png" "$E2E_TMP/labels2.png" null: 2>&1 || true
}
labels_changed() { [ "$(label_change "$@")" -gt 0 ]; }   # labels_changed SHOT1 SHOT2 Y H

# The longest column and row of black (0, 0, 0) pixels below the HUD bars, counted in pixels.
black_column() {
    convert "$shots/$1.png" -crop 1920x1030+0+50 +repage -colorspace gray -threshold 1% -negate \
        -scale 1920x1! -format '%[fx:round(maxima*1030)]' info:
}
black_row() {
    convert "$shots/$1.png" -crop 1920x1030+0+50 +repage -colorspace gray -threshold 1% -negate \
        -scale 1x1030! -format '%[fx:round(maxima*1920)]' info:
}
# Seen from where six seconds of thrust take the camera the field is about 900 pixels wide: a
# horizontal edge is always on screen whole, the right-hand edge at least its top or bottom 400
# pixels. No body is drawn half as large.
field_frame_in_view() { [ "$(black_column "$1")" -ge 350 ] && [ "$(black_row "$1")" -ge 600 ]; }

# The game's music stream on the sink (RtAudio's, through ALSA), once the game has opened it.
music_input() { alsa_sink_input kalvora; }
music_playing() { [ -n "$(music_input)" ]; }

# RMS of the game's music stream alone, over a few seconds.
music_rms() {
    local input
    input=$(music_input)
    [ -n "$input" ] || fail "the game has no music stream on the sink"
    stream_rms "$input" 3
}

start_xvfb 1920x1080x24
start_pulse
start_capture "$E2E_TMP/mix.wav"

# --- Title ----------------------------------------------------------------------------------------
launch_game "$E2E_TMP/game.log" "$game"
# The first text, PRESS ANY KEY, is drawn from frame 60.
wait_for 20 shot_shows title text_shown title 3000 || fail "the title never showed its text"
# Two rows: PRESS ANY KEY on the baseline, " TO BEGIN" one line lower and one space further in.
[ "$(exact_colour title 384 485 900 56 0 255 0)" -gt 1500 ] || fail "no first title row"
[ "$(exact_colour title 384 554 900 58 0 255 0)" -gt 1000 ] || fail "no second title row"
[ "$(exact_colour title 384 485 16 56 0 255 0)" -gt 50 ] || fail "first row not at x 384"
[ "$(exact_colour title 384 554 16 58 0 255 0)" -lt 10 ] || fail "second row lost its space"
# HUD: full energy bar in (0, 255, 128) on rows 0-24, full quota bar in (0, 255, 0) on rows 25-49.
for x in 2 960 1917; do
    expect_pixel "$shots/title.png" "$x" 1 0 255 128
    expect_pixel "$shots/title.png" "$x" 24 0 255 128
    expect_pixel "$shots/title.png" "$x" 25 0 255 0
    expect_pixel "$shots/title.png" "$x" 49 0 255 0
done
background=$(exact_colour title 0 50 1920 1030 34 34 34)
[ "$background" -gt 500000 ] || fail "only $background pixels of the grey (34, 34, 34) background"

# --- Volume on the title, then a key release starts play -------------------------------------------
xdotool keydown plus
wait_for 10 shot_shows title_volume labels_changed title title_volume 100 12 ||
    fail "'+' did not change the volume label"
xdotool keyup plus
for n in 1 2 3; do   # the title alternates text and blank lines each second; play shows none
    sleep 0.8
    shot "play_start$n"
    [ "$(text_pixels "play_start$n")" -lt 800 ] || fail "screen text after the key release (shot $n)"
done

xdotool key minus minus minus
wait_for 10 shot_shows play_volume labels_changed play_start3 play_volume 100 12 ||
    fail "'-' did not change the volume label"

# --- Flight: six seconds of thrust; the camera climbs with the speed until the field's frame is in
# view. The hold is the player's, not a wait: the frame may be in view from the start as well.
xdotool keydown Up
sleep 6
shot playing
xdotool keyup Up
[ "$(label_change play_volume playing 80 20)" -gt 0 ] || fail "energy and distance labels did not change"
field_frame_in_view playing || fail "no black field frame in view (column $(black_column playing), row $(black_row playing))"
[ "$(text_pixels playing)" -lt 800 ] || fail "screen text while playing"

rms=$(music_rms)
louder_than "$rms" 0.002 || fail "the music is silent (RMS $rms)"
echo "music RMS $rms"

xdotool key Escape
expect_clean_exit "Escape"

# --- Closing the window while the music plays ends the game like Escape -----------------------------
launch_game "$E2E_TMP/game.log" "$game"
wait_for 15 music_playing || fail "the second game opened no music stream"
"$closer" "$GAME_WINDOW"
expect_clean_exit "window close"

stop_capture
mix=$(sox "$E2E_TMP/mix.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
louder_than "$mix" 0.002 || fail "nothing was heard on the sink (RMS $mix)"

# --- End screens, started in their state: the line "YOU REACHED / LEVEL n" is shown from frame 60 ---
for state in gameover won; do
    launch_game "$E2E_TMP/game.log" "$staged" "$state"
    wait_for 20 shot_shows "$state" text_shown "$state" 2000 || fail "the $state screen never showed its text"
    xdotool key Escape
    expect_clean_exit "$state screen"
done
echo "screenshots in $shots"
