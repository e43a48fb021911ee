#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real game the way Escape does, within about a second, and the
# process then ends by the signal itself (a shell reports 128 + n).
#
# What shows that the exit path ran: the kit's notice line naming the signal, and the sound effects'
# file. OpenAL's wave-writer backend, which plays the effects into a file here, writes the file's
# real length into its header only when the device is closed by the kit's sound shut-down, which
# runs after the app's onExit (the music stream's close); a process that is merely killed leaves
# the placeholder 0xFFFFFFFF there.
#
# Also: a signal while the window is unmapped and so not drawn, and a signal while the exit (from
# a signal or from Escape) is held up by a frozen sound server (the music stream's close waits for
# it), which must end the process at once. Prints the time from each signal to the end.
# Usage: game_signals_test.sh KALVORA
set -euo pipefail
game=$1
. "$(dirname "$0")/lib.sh"

effects="$E2E_TMP/effects.wav"
printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$effects" >"$E2E_TMP/alsoft.conf"
export ALSOFT_CONF="$E2E_TMP/alsoft.conf"

# A script's background job starts with SIGINT ignored, and the game rightly keeps a signal that
# was ignored when it started; as from a terminal, it starts here with every signal at its default.
launcher="$E2E_TMP/kalvora"
printf '#!/bin/sh\nexec env --default-signal "%s"\n' "$game" >"$launcher"
chmod +x "$launcher"

music_playing() { [ -n "$(pactl list sink-inputs short)" ]; }

# Starts the game and waits until its music stream is open (from frame 10 on).
start() {
    rm -f "$effects"
    launch_game "$E2E_TMP/game.log" "$launcher"
    wait_for 10 music_playing || fail "the music stream did not open; $(tail -n 5 "$GAME_LOG")"
}

# The wall clock in milliseconds.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# signal_and_wait SIGNAL SECONDS: sends it and waits for the end of the game; ELAPSED_MS and
# E2E_EXIT_CODE ("timeout" if it had to be killed).
signal_and_wait() {
    local start deadline=$((SECONDS + $2))
    start=$(now_ms)
    kill -s "$1" "$GAME_PID"
    until process_ended "$GAME_PID" || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.005; done
    ELAPSED_MS=$(($(now_ms) - start))
    wait_exit "$GAME_PID" 1
    GAME_PID=
}

# expect_signal_exit WHAT SIGNAL NUMBER
expect_signal_exit() {
    [ "$E2E_EXIT_CODE" = $((128 + $3)) ] || fail "$1: exit code $E2E_EXIT_CODE, not $((128 + $3)); $(tail -n 5 "$GAME_LOG")"
    [ "$ELAPSED_MS" -le 1500 ] || fail "$1: $ELAPSED_MS ms from the signal to the end"
    local notices
    notices=$(grep -cF "[ notice ] $2 received: quitting" "$GAME_LOG" || true)
    [ "$notices" = 1 ] || fail "$1: $notices notice lines naming $2"
}

# The effects' file holds its real length: its device was closed by the kit's shut-down.
expect_sound_shut_down() {
    [ -s "$effects" ] || fail "$1: OpenAL wrote no effects file"
    local riff size
    riff=$(od -An -tu4 -j4 -N4 "$effects" | tr -d ' ')
    size=$(stat -c %s "$effects")
    [ "$riff" = $((size - 8)) ] || fail "$1: the effects file's header says $riff bytes, the file has $((size - 8)) after it: the sound was not shut down"
}

start_xvfb 1920x1080x24
start_pulse
# A reader on the sink keeps it running: otherwise a new stream stalls for about two seconds, and
# an exit in that time waits for the stall in the music stream's close.
start_capture "$E2E_TMP/music.wav"

for signal in TERM INT HUP; do
    start
    signal_and_wait "$signal" 10
    expect_signal_exit "SIG$signal" "SIG$signal" "$(kill -l "$signal")"
    expect_sound_shut_down "SIG$signal"
    echo "SIG$signal: exit $E2E_EXIT_CODE, $ELAPSED_MS ms from the signal to the end"
done

# The window unmapped: no display step runs, the loop still sees the signal.
start
xdotool windowunmap --sync "$GAME_WINDOW"
signal_and_wait TERM 10
expect_signal_exit "SIGTERM, window unmapped" SIGTERM 15
expect_sound_shut_down "SIGTERM, window unmapped"
echo "SIGTERM with the window unmapped: exit $E2E_EXIT_CODE, $ELAPSED_MS ms"

# A frozen sound server holds the exit up in the music stream's close, whether SIGTERM or Escape
# started it; one SIGINT then ends the process at once.
for first in SIGTERM Escape; do
    start
    kill -STOP $(sound_server_pids)
    if [ "$first" = Escape ]; then
        xdotool key --window "$GAME_WINDOW" Escape
    else
        kill -s TERM "$GAME_PID"
        wait_for_line "$GAME_LOG" 'SIGTERM received: quitting' 5 || fail "SIGTERM was not taken"
    fi
    sleep 1
    if process_ended "$GAME_PID"; then
        kill -CONT $(sound_server_pids)
        fail "$first: the exit did not wait for the frozen sound server, so a second signal cannot be tested"
    fi
    signal_and_wait INT 10
    kill -CONT $(sound_server_pids)
    [ "$E2E_EXIT_CODE" = 130 ] || fail "SIGINT after $first: exit code $E2E_EXIT_CODE, not 130"
    [ "$ELAPSED_MS" -le 1500 ] || fail "SIGINT after $first: $ELAPSED_MS ms to the end"
    echo "SIGINT during an exit from $first held up by a frozen sound server: exit 130, $ELAPSED_MS ms"
done
