#!/usr/bin/env bash
# The real game on bad ground. A copy of the binary with its own data folder, in which every
# picture, every sound and the font are broken one way at a time (missing, empty, cut in half,
# garbage): it must start, name each broken file it tried with its full path in one error line,
# play, and end with code 0 on Escape. Then, with intact data: no sound server and no audio device
# (it plays silently), and no display (a message and a plain non-zero exit, not a signal).
# Usage: game_bad_input_test.sh KALVORA
set -euo pipefail
game=$1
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

# A copy of the game in FOLDER, found there by its own /proc/self/exe.
copy_game() {
    mkdir -p "$1"
    cp "$game" "$1/kalvora"
    cp -r "$data" "$1/data"
}

# Runs the copy in FOLDER: it must live through the title, a key release into play and some
# thrust, then end with code 0 on Escape.
play_copy() {
    local folder=$1
    launch_game "$folder/game.log" "$folder/kalvora"
    sleep 2
    xdotool key x
    xdotool keydown Up
    sleep 1.5
    xdotool keyup Up
    kill -0 "$GAME_PID" 2>/dev/null || fail "$folder: the game died while playing"
    xdotool key Escape
    expect_game_exit "$folder"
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

start_xvfb 1920x1080x24
start_pulse

for form in missing empty truncated garbage; do
    folder="$E2E_TMP/$form"
    copy_game "$folder"
    for file in "$folder"/data/04B_03B_.TTF "$folder"/data/sounds/*.wav "$folder"/data/PNG32pix/*.png; do
        break_file "$file" "$form"
    done
    play_copy "$folder"
    check_reports "$folder" "$form"
    echo "$form: $(grep -cF '[ error ]' "$folder/game.log") error lines, exit 0"
done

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
