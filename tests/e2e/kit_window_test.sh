#!/usr/bin/env bash
# The kit's GLUT window for real, under Xvfb with Mesa's software OpenGL: full screen over the whole
# 1920 x 1080 screen, shapes, alpha blending, picture, TrueType and bitmap text where they belong
# (checked on a screenshot), key codes and auto-repeat from real X key events, and the two ways
# out (Escape, and the window manager's close message), each running onExit before the app is
# destroyed and ending with code 0. Without a display the program says so and ends with code 1.
# Usage: kit_window_test.sh KIT_WINDOW_APP WM_DELETE_WINDOW FONT.ttf
set -euo pipefail
app=$(realpath "$1") closer=$(realpath "$2") font=$(realpath "$3")
. "$(dirname "$0")/lib.sh"
ignore_gl_driver_leaks

name=$(basename "$app")
picture="$E2E_TMP/picture.png"
convert -size 64x32 xc:'rgb(255,0,0)' -size 64x32 xc:'rgb(0,0,255)' -append PNG32:"$picture"

# Starts the app and waits until it has drawn 30 frames; its output goes to $GAME_LOG.
launch() {
    launch_game "$E2E_TMP/$1.log" "$app" "$picture" "$font"
    wait_for_line "$GAME_LOG" '^frame 30 at 1920x1080$' 30 || fail "no 30th frame in full screen: $(cat "$GAME_LOG")"
}

line_of() { grep -n -m 1 -E "$1" "$GAME_LOG" | cut -d: -f1; }

# The app's last words, in this order: onExit, then the app's destructor.
expect_clean_exit() {
    expect_game_exit "$1" 15
    local exit_line destroyed_line
    exit_line=$(line_of '^exit after [0-9]+ frames$')
    destroyed_line=$(line_of '^app destroyed$')
    [ -n "$exit_line" ] || fail "$1: onExit did not run: $(cat "$GAME_LOG")"
    [ -n "$destroyed_line" ] || fail "$1: the app was not destroyed: $(cat "$GAME_LOG")"
    [ "$exit_line" -lt "$destroyed_line" ] || fail "$1: the app was destroyed before onExit"
    [ "$destroyed_line" -eq "$(wc -l <"$GAME_LOG")" ] || fail "$1: output after the app was destroyed: $(cat "$GAME_LOG")"
}

check_screen() {
    local shot="$E2E_TMP/shot.png" geometry
    geometry=$(xwininfo -id "$GAME_WINDOW")
    grep -q 'Absolute upper-left X:  0$' <<<"$geometry" && grep -q 'Absolute upper-left Y:  0$' <<<"$geometry" &&
        grep -q 'Width: 1920$' <<<"$geometry" && grep -q 'Height: 1080$' <<<"$geometry" ||
        fail "the window does not cover the screen: $geometry"
    import -window root "$shot"
    for corner in "0 0" "1919 0" "0 1079" "1919 1079"; do expect_pixel "$shot" $corner 34 34 34; done
    expect_pixel "$shot" 300 200 200 40 40      # the red rectangle
    expect_pixel "$shot" 150 200 228 148 148    # half of it under white at alpha 128
    expect_pixel "$shot" 900 300 40 90 220      # the octagon's centre,
    expect_pixel "$shot" 1045 300 40 90 220     # its corner 0 at angle 0,
    expect_pixel "$shot" 1034 355 34 34 34      # and an edge, inside the circle it stands for
    expect_pixel "$shot" 1428 150 255 0 0       # the picture upright: red on top,
    expect_pixel "$shot" 1428 320 0 0 255       # blue below
    local first second below cyan
    first=$(count_colour "$shot" 1290 530 80 75 255 255 0)
    second=$(count_colour "$shot" 1290 605 80 75 255 255 0)
    below=$(count_colour "$shot" 1290 680 200 200 255 255 0)
    [ "$first" -gt 200 ] && [ "$second" -gt 200 ] && [ "$below" -eq 0 ] ||
        fail "TrueType rows: $first and $second yellow pixels on the two rows, $below below"
    cyan=$(count_colour "$shot" 95 580 40 25 0 255 255)
    [ "$cyan" -gt 10 ] || fail "no bitmap text at (100, 600)"
}

presses_of_a_repeat() { [ "$(grep -c '^key down 97$' "$GAME_LOG")" -ge 2 ]; }

check_keys() {
    xdotool mousemove 960 540
    xdotool windowfocus --sync "$GAME_WINDOW"
    local key code
    for key in Left:356 Up:357 Right:358 Down:359 w:119 space:32; do
        code=${key#*:}
        xdotool key "${key%:*}"
        wait_for_line "$GAME_LOG" "^key up $code$" 5 || fail "no release of $key"
        grep -q "^key down $code$" "$GAME_LOG" || fail "no press of $key"
    done
    # Held down, a key repeats its press and is released once.
    xdotool keydown a
    wait_for 5 presses_of_a_repeat
    xdotool keyup a
    wait_for_line "$GAME_LOG" '^key up 97$' 5 || fail "no release of the held key"
    local presses releases
    presses=$(grep -c '^key down 97$' "$GAME_LOG")
    releases=$(grep -c '^key up 97$' "$GAME_LOG")
    [ "$presses" -ge 2 ] && [ "$releases" -eq 1 ] || fail "held key: $presses presses and $releases releases"
}

start_xvfb 1920x1080x24

launch escape
check_screen
check_keys
xdotool key Escape
expect_clean_exit Escape
[ "$(line_of '^key down 27$')" -lt "$(line_of '^exit after')" ] || fail "Escape did not reach onKeyDown first"

launch close
"$closer" "$GAME_WINDOW"
expect_clean_exit "closing the window"
! grep -q '^key down 27$' "$GAME_LOG" || fail "closing the window was taken for Escape"

nodisplay="$E2E_TMP/nodisplay.log"
code=0
env -u DISPLAY "$app" "$picture" "$font" >"$nodisplay" 2>&1 || code=$?
[ "$code" = 1 ] || fail "without a display: exit code $code"
grep -q 'cannot open the X display' "$nodisplay" || fail "without a display: $(cat "$nodisplay")"

echo "kit window: all checks passed"
