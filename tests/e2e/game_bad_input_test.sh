#!/usr/bin/env bash
# The real game on bad ground. A copy of the binary with its own data folder, in which every
# picture, every sound and the font are broken one way at a time (missing, empty, cut in half,
# garbage): it must start, name each broken file it tried with its full path and the reason in one
# error line, play, and end with code 0 on Escape. Then hostile files: every picture a PNG of
# 30000 x 30000 pixels (one that only claims it in its header, a valid one-bit one), the font with
# its units per em set to 16 (every glyph 128 times as large: 4.4 GB of atlas), sounds of
# 20 minutes and of absurd rates; the game, held to 4 GB of address space, must refuse each from its
# header or its outlines, stay responsive (its first frame within seconds, Escape obeyed at once)
# and keep its memory near normal. Then, with intact data: no sound server and no audio device (it
# plays silently), and no display (a message and a plain non-zero exit, not a signal).
# Usage: game_bad_input_test.sh KALVORA WRITE_HUGE_PNG WRITE_HOSTILE_FONT
set -euo pipefail
game=$1
write_huge_png=$2
write_hostile_font=$3
. "$(dirname "$0")/lib.sh"
data="$(dirname "$game")/data"

break_file() {   # break_file FILE FORM
    case $2 in
    missing) rm "$1" ;;
    empty) : >"$1" ;;
    truncated) truncate -s $(($(stat -c %s "$1") / 2)) "$1" ;;
    garbage) head -c "$(stat -c %s "$1")" /dev/urandom >"$1.new" && mv "$1.new" "$1" ;;
    esac
}

# A copy of the game in FOLDER, found there by its own /proc/self/exe; its data a real copy, links
# followed, since the tests damage it.
copy_game() {
    mkdir -p "$1"
    cp "$game" "$1/kalvora"
    cp -rL "$data" "$1/data"
}

# write_wav FILE RATE CHANNELS FRAMES: a silent 16-bit WAV, its samples a hole in the file.
write_wav() {
    local bytes=$(($3 * $4 * 2))
    le() { local i; for ((i = 0; i < $2; i++)); do printf "\\$(printf %03o $(($1 >> 8 * i & 255)))"; done; }
    { printf RIFF; le $((36 + bytes)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le "$3" 2; le "$2" 4
      le $(($2 * $3 * 2 & 0xffffffff)) 4; le $(($3 * 2)) 2; le 16 2; printf data; le "$bytes" 4; } >"$1"
    truncate -s $((44 + bytes)) "$1"
}

# The right-most pixel of the HUD's energy bar, full width while the ship has all its energy.
energy_pixel() {
    timeout 20 import -window root "$E2E_TMP/shot.png" && pixel "$E2E_TMP/shot.png" 1919 12
}
energy_full() { [ "$(energy_pixel)" = 0,255,128 ]; }
energy_spent() {
    local colour
    colour=$(energy_pixel) && [ "$colour" != 0,255,128 ]
}

# Error lines about pictures in LOG, at least COUNT of them.
picture_errors() { grep -F '[ error ]' "$1" | grep -cF /data/PNG32pix/ || true; }
picture_errors_reach() { [ "$(picture_errors "$1")" -ge "$2" ]; }

# Runs the copy in FOLDER: it must draw its first frames, go into play on a key release, fly (thrust
# spends energy: the HUD's bar shrinks) and deal new sets of essences (each loads its pictures
# again; broken ones give at least two error lines a set), then end with code 0 within 3 s of
# Escape. Its peak memory in MB is left in PEAK_MB; the time from its start to a shot of a drawn
# frame, in ms, in FIRST_FRAME_MS.
play_copy() {
    local folder=$1 start refused
    start=$(date +%s%N)
    launch_game "$folder/game.log" "$folder/kalvora"
    wait_for 20 energy_full || fail "$folder: no frame drawn"
    FIRST_FRAME_MS=$((($(date +%s%N) - start) / 1000000))
    xdotool key x
    xdotool keydown Up
    wait_for 20 energy_spent || fail "$folder: no flight: the energy bar stayed full"
    xdotool keyup Up
    refused=$(picture_errors "$folder/game.log")
    xdotool key g key g key g
    if [ "$refused" -gt 0 ]; then
        wait_for 20 picture_errors_reach "$folder/game.log" $((refused + 6)) ||
            fail "$folder: the new essences tried no pictures"
    fi
    kill -0 "$GAME_PID" 2>/dev/null || fail "$folder: the game died while playing"
    PEAK_MB=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$GAME_PID/status")
    xdotool key Escape
    expect_game_exit "$folder" 3
}

# Error lines that name PATH.
errors_naming() { grep -F '[ error ]' "$2" | grep -cF "$1" || true; }

check_reports() {   # check_reports FOLDER FORM
    local folder=$1 form=$2 log="$1/game.log" file count
    for file in 04B_03B_.TTF sounds/tolvi_thrust_01.wav sounds/tolvi_success_01.wav sounds/tolvi_explosion_01.wav; do
        count=$(errors_naming "$folder/data/$file" "$log")
        [ "$count" = 1 ] || fail "$form $file: $count error lines naming $folder/data/$file"
    done
    # Level 0 deals two good essences, so some of the pictures are tried; every one must be named.
    count=$(errors_naming "$folder/data/PNG32pix/" "$log")
    [ "$count" -ge 2 ] || fail "$form pictures: $count error lines naming $folder/data/PNG32pix/"
    if grep -F '[ error ]' "$log" | grep -F 'PNG32pix' | grep -vqE "$folder/data/PNG32pix/[a-z_]+\.png"; then
        fail "$form pictures: an error line without the full path"
    fi
}

# Every error line about a data file gives, after the path, a reason that matches REGEX.
check_reasons() {   # check_reasons FOLDER FORM REGEX
    local unexplained
    unexplained=$(grep -F '[ error ]' "$1/game.log" | grep -F "$1/data/" | grep -vE "$1/data/[^ ]+\"?: ($3)" || true)
    [ -z "$unexplained" ] || fail "$2: error lines without the reason ($3): $unexplained"
}

start_xvfb 1920x1080x24
start_pulse

declare -A reason=([missing]='not found' [empty]='empty' [truncated]='damaged: ' [garbage]='not a ')
for form in missing empty truncated garbage; do
    folder="$E2E_TMP/$form"
    copy_game "$folder"
    for file in "$folder"/data/04B_03B_.TTF "$folder"/data/sounds/*.wav "$folder"/data/PNG32pix/*.png; do
        break_file "$file" "$form"
    done
    play_copy "$folder"
    check_reports "$folder" "$form"
    check_reasons "$folder" "$form" "${reason[$form]}"
    echo "$form: $(grep -cF '[ error ]' "$folder/game.log") error lines, exit 0, peak $PEAK_MB MB," \
        "a frame shown after $FIRST_FRAME_MS ms"
done

# Hostile pictures, font and sounds: each refused from its header or its outlines, the game as
# quick and as lean as ever. Without the font's limits the game took 4.4 GB and seconds to its
# first frame, and under this address-space limit it ended on std::bad_alloc.
folder="$E2E_TMP/hostile"
copy_game "$folder"
"$write_huge_png" "$E2E_TMP/claim.png" 30000 30000 claim
"$write_huge_png" "$E2E_TMP/onebit.png" 30000 30000 onebit
for icon in greenrecycle ocean industry petrol; do cp "$E2E_TMP/claim.png" "$folder/data/PNG32pix/$icon.png"; done
for icon in tree windturbine grey_car shopcart; do cp "$E2E_TMP/onebit.png" "$folder/data/PNG32pix/$icon.png"; done
"$write_hostile_font" "$data/04B_03B_.TTF" "$folder/data/04B_03B_.TTF" units-per-em 16
write_wav "$folder/data/sounds/tolvi_thrust_01.wav" 44100 2 $((20 * 60 * 44100))
write_wav "$folder/data/sounds/tolvi_success_01.wav" 1 2 100
write_wav "$folder/data/sounds/tolvi_explosion_01.wav" 2147483647 2 100
ulimit -S -v 4000000   # the soft limit only, for what starts from here until it is raised again
play_copy "$folder"
ulimit -S -v unlimited
refusals='too large: 30000 x 30000 pixels|too large: a glyph of [0-9]+ x [0-9]+ pixels at size 52 '
check_reasons "$folder" hostile "$refusals|too long: 1200.0 s|sample rate (1|2147483647) Hz"
for file in 04B_03B_.TTF sounds/tolvi_thrust_01.wav sounds/tolvi_success_01.wav sounds/tolvi_explosion_01.wav; do
    count=$(errors_naming "$folder/data/$file" "$folder/game.log")
    [ "$count" = 1 ] || fail "hostile $file: $count error lines naming it"
done
[ "$(errors_naming "$folder/data/PNG32pix/" "$folder/game.log")" -ge 2 ] || fail "hostile pictures: not reported"
[ "$PEAK_MB" -le 300 ] || fail "hostile files: peak memory $PEAK_MB MB"
echo "hostile: $(grep -cF '[ error ]' "$folder/game.log") error lines, exit 0, peak $PEAK_MB MB," \
    "a frame shown after $FIRST_FRAME_MS ms; $(grep -F '[ error ]' "$folder/game.log" | grep -F 04B_03B_.TTF)"

# No sound server, no sound card: the game runs silently.
folder="$E2E_TMP/silent"
copy_game "$folder"
printf 'autospawn = no\n' >"$E2E_TMP/client.conf"
(
    trap stop_game EXIT
    unset PULSE_SERVER
    export XDG_RUNTIME_DIR="$E2E_TMP/no-runtime" PULSE_CLIENTCONFIG="$E2E_TMP/client.conf"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    play_copy "$folder"
)
echo "no sound: exit 0"

# No display: a message on standard error and exit code 1, not a crash.
code=0
env -u DISPLAY timeout 20 "$game" >"$E2E_TMP/nodisplay.out" 2>"$E2E_TMP/nodisplay.err" || code=$?
[ "$code" -ne 0 ] && [ "$code" -lt 124 ] || fail "without a display the exit code was $code"
grep -qi 'display' "$E2E_TMP/nodisplay.err" || fail "without a display: no message ($(cat "$E2E_TMP/nodisplay.err"))"
echo "no display: exit $code, $(head -1 "$E2E_TMP/nodisplay.err")"
