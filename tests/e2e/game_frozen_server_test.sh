#!/usr/bin/env bash
# With the sound server frozen (stopped by SIGSTOP, as a hung server is), quitting still ends the
# real game within about a second: Escape on the title, Escape while the thrust sound plays and the
# window's close with status 0, SIGTERM by that signal. The music stream's close would wait for
# the server for ever; the exit's watchdog abandons it and says so in one warning line.
# SERVER is pulseaudio or pipewire (its pulse server, through which the game's sound goes; the
# test is skipped where PipeWire is not installed). Prints the time from each action to the end.
# Usage: game_frozen_server_test.sh SERVER KALVORA REPORT_END WM_DELETE_WINDOW
set -euo pipefail
server=$1 game=$2 REPORT_END=$3 closer=$4
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ending.sh"

SERVER_PIDS=()   # what freezes: the sound server's processes
BUS_PID=

# PipeWire as a desktop session runs it: its session manager, which links the streams to the
# sink, needs a session bus, so this one gets a private one.
start_pipewire() {
    export XDG_RUNTIME_DIR="$E2E_TMP/pipewire-runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$E2E_TMP/dbus.log" 2>&1 &
    BUS_PID=$!
    wait_for 10 test -S "$XDG_RUNTIME_DIR/bus" || fail "no session bus: $(cat "$E2E_TMP/dbus.log")"
    pipewire >"$E2E_TMP/pipewire.log" 2>&1 &
    SERVER_PIDS+=($!)
    wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start: $(cat "$E2E_TMP/pipewire.log")"
    wireplumber >"$E2E_TMP/wireplumber.log" 2>&1 &
    SERVER_PIDS+=($!)
    pipewire-pulse >"$E2E_TMP/pipewire-pulse.log" 2>&1 &
    SERVER_PIDS+=($!)
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    wait_for 10 pactl info || fail "PipeWire's pulse server does not answer: $(cat "$E2E_TMP/pipewire-pulse.log")"
    pactl load-module module-null-sink sink_name=spk >/dev/null
    wait_for 10 pactl set-default-sink spk || fail "PipeWire's session manager offers no sink"
}

stop_pipewire() {
    local pid
    for pid in "${SERVER_PIDS[@]}" $BUS_PID; do kill "$pid" 2>/dev/null || true; done
    for pid in "${SERVER_PIDS[@]}" $BUS_PID; do wait "$pid" 2>/dev/null || true; done
}

# The effects' stream (OpenAL's) and the music's (RtAudio's, through ALSA's pulse plug-in).
streams_playing() { [ "$(pactl list short sink-inputs | wc -l)" -ge 2 ]; }
thrust_heard() { louder_than "$(stream_rms "$(sink_input kalvora)" 1)" 0.03; }

# quit_frozen WAY EXPECTED: the game started, the server frozen, then the player quits that way.
quit_frozen() {
    local way=$1 expected=$2 start
    launch_reported "$E2E_TMP/game.log" "$game"
    wait_for 20 streams_playing || fail "$way: the game's sound never reached the server"
    if [ "$way" = "Escape while thrusting" ]; then
        xdotool key space   # its release starts play
        xdotool keydown Up
        wait_for 20 thrust_heard || fail "$way: no thrust sound"
    fi
    freeze "${SERVER_PIDS[@]}"
    start=$(now_ms)
    case $way in
        Escape*) xdotool key Escape ;;
        "window close") "$closer" "$GAME_WINDOW" ;;
        SIGTERM) kill -s TERM "$GAME_PID" ;;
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
    pulseaudio)
        start_pulse
        SERVER_PIDS=("$(cat "$XDG_RUNTIME_DIR/pulse/pid")")
        ;;
    pipewire)
        for program in pipewire pipewire-pulse wireplumber dbus-daemon; do
            command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
        done
        trap 'e2e_status=$?; set +e; thaw; stop_pipewire; (exit $e2e_status); e2e_cleanup' EXIT
        start_pipewire
        ;;
    *) fail "no such sound server: $server" ;;
esac

quit_frozen "Escape on the title" "exit 0"
quit_frozen "Escape while thrusting" "exit 0"
quit_frozen "window close" "exit 0"
quit_frozen SIGTERM "signal TERM"
