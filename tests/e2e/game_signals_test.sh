#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real game the way Escape does, within about a second, and the
# process then ends by the signal itself. report_end, its parent here, tells that apart from an
# exit with status 128 + n, which a shell reports the same way.
#
# What shows that the exit path ran: the kit's notice line naming the signal, and the sound effects'
# file. OpenAL's wave-writer backend, which plays the effects into a file here, writes the file's
# real length into its header only when the device is closed by the kit's sound shut-down, which
# runs after the app's onExit (the music stream's close); a process that is merely killed leaves
# the placeholder 0xFFFFFFFF there. And no warning from the exit's watchdog: the shut-down finished
# by itself.
#
# Also: a signal while the window is unmapped and so not drawn; SIGHUP to a game started with it
# ignored, as nohup starts it, which must not end it (Escape then still quits with status 0); and a
# second signal while the exit (from a signal or from Escape) is held up by a frozen sound server,
# which ends the process at once, well before the watchdog would. Prints the time from each signal
# to the end.
# Usage: game_signals_test.sh KALVORA REPORT_END
set -euo pipefail
game=$1 REPORT_END=$2
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ending.sh"

effects="$E2E_TMP/effects.wav"
printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$effects" >"$E2E_TMP/alsoft.conf"
export ALSOFT_CONF="$E2E_TMP/alsoft.conf"

music_playing() { [ -n "$(pactl list sink-inputs short)" ]; }

# start [-i SIGNAL]...: starts the game (with those signals ignored) and waits until its music
# stream is open (from frame 10 on).
start() {
    rm -f "$effects"
    launch_reported "$E2E_TMP/game.log" "$@" "$game"
    wait_for 10 music_playing || fail "the music stream did not open; $(tail -n 5 "$GAME_LOG")"
}

# signal_and_wait SIGNAL: sends it and waits for the end of the game; ELAPSED_MS and E2E_END.
signal_and_wait() {
    local start
    start=$(now_ms)
    kill -s "$1" "$GAME_PID"
    await_end 10
    ELAPSED_MS=$((END_MS - start))
}

# expect_signal_exit WHAT SIGNAL (TERM, INT or HUP)
expect_signal_exit() {
    [ "$E2E_END" = "signal $2" ] || fail "$1: $E2E_END, not ended by SIG$2; $(tail -n 5 "$GAME_LOG")"
    [ "$ELAPSED_MS" -le 1500 ] || fail "$1: $ELAPSED_MS ms from the signal to the end"
    local notices
    notices=$(grep -cF "[ notice ] SIG$2 received: quitting" "$GAME_LOG" || true)
    [ "$notices" = 1 ] || fail "$1: $notices notice lines naming SIG$2"
    [ "$(exit_warnings)" = 0 ] || fail "$1: the watchdog cut the shut-down short: $(cat "$GAME_LOG")"
}

# The effects' file holds its real length: its device was closed by the kit's shut-down.
expect_sound_shut_down() {
    [ -s "$effects" ] || fail "$1: OpenAL wrote no effects file"
    local riff size
    riff=$(od -An -tu4 -j4 -N4 "$effects" | tr -d ' ')
    size=$(stat -c %s "$effects")
    [ "$riff" = $((size - 8)) ] || fail "$1: the effects file's header says $riff bytes, the file has $((size - 8)) after it: the sound was not shut down"
}

# The game's loop has run on for some frames: its main thread, which sleeps out each frame and
# waits for its swaps, has gone to sleep COUNT more times than BEFORE.
main_thread_wakes() { grep -o '^voluntary_ctxt_switches:.*' "/proc/$GAME_PID/task/$GAME_PID/status" | tr -dc 0-9; }
loop_went_on() { [ "$(main_thread_wakes)" -ge $(($1 + $2)) ]; }   # loop_went_on BEFORE COUNT

start_xvfb 1920x1080x24
start_pulse
# A reader on the sink keeps it running: otherwise a new stream stalls for about two seconds, and
# an exit in that time waits for the stall in the music stream's close.
start_capture "$E2E_TMP/music.wav"

for signal in TERM INT HUP; do
    start
    signal_and_wait "$signal"
    expect_signal_exit "SIG$signal" "$signal"
    expect_sound_shut_down "SIG$signal"
    echo "SIG$signal: $E2E_END, $ELAPSED_MS ms from the signal to the end"
done

# The window unmapped: no display step runs, the loop still sees the signal.
start
xdotool windowunmap --sync "$GAME_WINDOW"
signal_and_wait TERM
expect_signal_exit "SIGTERM, window unmapped" TERM
expect_sound_shut_down "SIGTERM, window unmapped"
echo "SIGTERM with the window unmapped: $E2E_END, $ELAPSED_MS ms"

# Started with SIGHUP ignored: a SIGHUP changes nothing. A signal the loop had noted would end it
# within a frame; a hundred sleeps of its main thread are some twenty frames.
start -i HUP
before=$(main_thread_wakes)
kill -s HUP "$GAME_PID"
wait_for 10 loop_went_on "$before" 100 || fail "the game did not go on after SIGHUP, which it started with ignored"
xdotool key --window "$GAME_WINDOW" Escape
await_end 10
[ "$E2E_END" = "exit 0" ] || fail "Escape after an ignored SIGHUP: $E2E_END; $(tail -n 5 "$GAME_LOG")"
if grep -F 'received: quitting' "$GAME_LOG"; then fail "the game took the SIGHUP it started with ignored"; fi
echo "SIGHUP ignored at the start: the game went on, then Escape ended it with $E2E_END"

# A frozen sound server holds the exit up in the music stream's close, whether SIGTERM or Escape
# started it; one SIGINT then ends the process at once, by that signal.
for first in SIGTERM Escape; do
    start
    freeze $(sound_server_pids)
    if [ "$first" = Escape ]; then
        xdotool key --window "$GAME_WINDOW" Escape
    else
        kill -s TERM "$GAME_PID"
    fi
    wait_for 5 quitting || fail "$first did not start the exit"
    process_ended "$GAME_PID" && fail "$first: the game ended before the second signal could be sent"
    signal_and_wait INT
    thaw
    [ "$E2E_END" = "signal INT" ] || fail "SIGINT after $first: $E2E_END, not ended by SIGINT"
    [ "$(exit_warnings)" = 0 ] || fail "SIGINT after $first: the watchdog ended the game, not the signal"
    [ "$ELAPSED_MS" -le 1500 ] || fail "SIGINT after $first: $ELAPSED_MS ms to the end"
    echo "SIGINT during an exit from $first held up by a frozen sound server: $E2E_END, $ELAPSED_MS ms"
done
