#!/usr/bin/env bash
# With the sound server frozen (stopped by SIGSTOP, as a hung server is), quitting still ends the
# real game within about a second: Escape on the title, Escape while the thrust sound plays and the
# window's close with status 0, SIGTERM by that signal. The music stream's close would wait for
# the server for ever; the exit's watchdog abandons it and says so in one warning line.
# The server freezes either while the game's music plays, or before the game starts, so that the
# music's stream meets it while it opens: the stream's opening must not hold the game's loop up,
# or no key and no signal would reach the exit. (The sound effects then play on OpenAL's null
# output, which keeps them off the frozen server.)
# SERVER is pulseaudio or pipewire (its pulse server, through which the game's sound goes; the
# test is skipped where PipeWire is not installed). Prints the time from each action to the end.
# Usage: game_frozen_server_test.sh SERVER KALVORA REPORT_END WM_DELETE_WINDOW
set -euo pipefail
server=$1 game=$2 REPORT_END=$3 closer=$4
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ending.sh"

thrust_heard() { louder_than "$(stream_rms "$(sink_input kalvora)" 1)" 0.03; }

# A connection that the frozen server has not taken: the game has asked it for something.
waiting_at_server() {
    awk -v socket="$XDG_RUNTIME_DIR/pulse/native" '$NF == socket && $6 == "02" { found = 1 } END { exit !found }' \
        /proc/net/unix
}

# The game started, its music heard on the sink, then the server frozen; for one way the ship
# thrusts first.
freeze_in_play() {
    launch_reported "$E2E_TMP/game.log" "$game"
    wait_for 20 streams_playing || fail "$1: the game's sound never reached the server"
    wait_for 30 music_heard || fail "$1: the music was never heard on the sink"
    if [ "$1" = "Escape while thrusting" ]; then
        xdotool key space   # its release starts play
        xdotool keydown Up
        wait_for 20 thrust_heard || fail "$1: no thrust sound"
    fi
    freeze "${SERVER_PIDS[@]}"
}

freeze_before_start() {
    freeze "${SERVER_PIDS[@]}"
    ALSOFT_DRIVERS=null launch_reported "$E2E_TMP/game.log" "$game"
    wait_for 20 waiting_at_server || fail "$1: the game never asked the frozen server for its music"
}

# quit_frozen WAY EXPECTED FREEZE: the server frozen as FREEZE does it, then the player quits.
quit_frozen() {
    local way=$1 expected=$2 start
    "$3" "$way"
    start=$(now_ms)
    case $way in
        Escape*) xdotool key Escape ;;
        "window close"*) "$closer" "$GAME_WINDOW" ;;
        SIGTERM*) kill -s TERM "$GAME_PID" ;;
    esac
    await_end 10
    thaw
    xdotool keyup Up
    local elapsed=$((END_MS - start))
    [ "$E2E_END" = "$expected" ] || fail "$way: '$E2E_END', expected '$expected'; $(tail -n 5 "$GAME_LOG")"
    [ "$elapsed" -le 2000 ] || fail "$way: $elapsed ms to the end"
    [ "$(exit_warnings)" = 1 ] || fail "$way: the log does not say once that the sound did not close: $(cat "$GAME_LOG")"
    grep -q '^\[ warning \] the sound did not close within' "$GAME_LOG" ||
        fail "$way: the warning does not name the sound: $(grep warning "$GAME_LOG")"
    echo "$server, $way: $E2E_END, $elapsed ms from the action to the end"
}

start_xvfb 1920x1080x24
case $server in
    pulseaudio) start_pulseaudio ;;
    pipewire)
        for program in pipewire pipewire-pulse wireplumber; do
            command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
        done
        start_pipewire ;;
    *) fail "no such sound server: $server" ;;
esac
SERVER_PIDS=($(sound_server_pids))   # what freezes: the sound server's processes

quit_frozen "Escape on the title" "exit 0" freeze_in_play
quit_frozen "Escape while thrusting" "exit 0" freeze_in_play
quit_frozen "window close" "exit 0" freeze_in_play
quit_frozen SIGTERM "signal TERM" freeze_in_play
quit_frozen "Escape while the music opens" "exit 0" freeze_before_start
quit_frozen "window close while the music opens" "exit 0" freeze_before_start
quit_frozen "SIGTERM while the music opens" "signal TERM" freeze_before_start
