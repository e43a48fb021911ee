#!/bin/bash
# End-to-end test of the kit's sound on real libraries: the RtAudio output stream and the OpenAL
# players, heard through a PulseAudio null sink; the stream with two and three sinks, the default
# among them moved before it starts and while it plays; and both again with no sound server.
# Usage: kit_audio_test.sh KIT_AUDIO_APP SOUND_FILE
set -u
. "$(dirname "$0")/lib.sh"

app=$1
sound=$2
[ -x "$app" ] && [ -f "$sound" ] || fail "usage: kit_audio_test.sh KIT_AUDIO_APP SOUND_FILE"

# Runs the app with a time limit; its stdout and stderr go to $E2E_TMP/NAME.out and NAME.err.
run_app() {
    local name=$1 code=0
    shift
    timeout -k 5 30 "$app" "$@" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" || code=$?
    [ "$code" = 0 ] || fail "$name: exit $code (124: timed out); stderr: $(tail -n 5 "$E2E_TMP/$name.err")"
}

stat_value() {   # FILE NAME: one line of `sox FILE -n stats` (overall column)
    sox "$1" -n stats 2>&1 | awk -v name="$2" 'index($0, name) == 1 { print $(NF - 2) }'
}

within() {   # VALUE LOW HIGH
    awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v >= lo && v <= hi) }'
}

# --- No sound server: the stream says why and the program goes on; so do the players. ---
(
    export XDG_RUNTIME_DIR="$E2E_TMP/no-server" PULSE_SERVER="unix:$E2E_TMP/no-server/native"
    export JACK_DEFAULT_SERVER=kalvora-no-server
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    run_app no-server-stream stream 0.5
    if [ ! -e /dev/snd ]; then   # a sound card would give ALSA a device to open
        grep -q "^blocks 0 " "$E2E_TMP/no-server-stream.out" ||
            fail "the stream played without a server: $(cat "$E2E_TMP/no-server-stream.out")"
        grep -q "ofSoundStream: RtApi" "$E2E_TMP/no-server-stream.err" ||
            fail "no RtAudio message on standard error: $(tail -n 3 "$E2E_TMP/no-server-stream.err")"
    fi
    printf '[general]\ndrivers = kalvora-no-such-backend\n' >"$E2E_TMP/no-device.conf"
    ALSOFT_CONF="$E2E_TMP/no-device.conf" run_app no-device-player player "$sound" 0.2
    grep -q "no audio device" "$E2E_TMP/no-device-player.err" ||
        fail "no warning about the missing device: $(cat "$E2E_TMP/no-device-player.err")"
    grep -q "^played" "$E2E_TMP/no-device-player.out" || fail "the silent player did not run on"
) || exit 1

start_pulse

# --- The stream: a 440 Hz sine at 0.5 for 2 s reaches the sink, and stops with close. ---
start_capture "$E2E_TMP/stream.wav"
run_app stream stream 2
stop_capture
read -r _ blocks _ after <"$E2E_TMP/stream.out"
[ "${blocks:-0}" -ge 20 ] 2>/dev/null || fail "the stream made hardly any blocks: '$blocks'"
[ "$after" = 0 ] || fail "$after blocks came after close returned"
peak=$(stat_value "$E2E_TMP/stream.wav" "Max level")
within "$peak" 0.45 0.55 || fail "stream capture peak $peak, expected 0.5"
frequency=$(sox "$E2E_TMP/stream.wav" -n remix 1 stat 2>&1 | awk '/Rough/ { print $3 }')
within "$frequency" 420 460 || fail "stream capture frequency $frequency, expected 440"

# --- Where ALSA has no default device, the stream takes RtAudio's own default output. ---
: >"$E2E_TMP/alsa-without-default.conf"
start_capture "$E2E_TMP/fallback.wav"
ALSA_CONFIG_PATH="$E2E_TMP/alsa-without-default.conf" run_app fallback stream 1
stop_capture
peak=$(stat_value "$E2E_TMP/fallback.wav" "Max level")
within "$peak" 0.45 0.55 || fail "without ALSA's default device: capture peak $peak, expected 0.5"

# --- Several sinks: the stream plays on the server's default output, wherever that is. ---
# Null sinks all have the description "Null Output", by which RtAudio's own PulseAudio backend
# tells its devices apart: with two of them it reaches only one and flags no default output.

# Record the monitor of each SINK into $E2E_TMP/NAME-SINK.wav, until stop_sink_captures.
SINK_CAPTURES=()
start_sink_captures() {   # NAME SINK...
    local name=$1 sink
    shift
    for sink in "$@"; do
        parec -d "$sink.monitor" --latency-msec=20 --file-format=wav --format=float32le --rate=44100 \
            --channels=2 "$E2E_TMP/$name-$sink.wav" &
        SINK_CAPTURES+=($!)
    done
    for sink in "$@"; do
        wait_for 15 file_longer_than "$E2E_TMP/$name-$sink.wav" 4096 || fail "$name: no samples from $sink's monitor"
    done
}
stop_sink_captures() {
    kill -INT "${SINK_CAPTURES[@]}"
    wait "${SINK_CAPTURES[@]}" || true
    SINK_CAPTURES=()
}

# Records the monitor of each SINK while the stream plays 1 s.
capture_sinks() {   # NAME SINK...
    start_sink_captures "$@"
    run_app "$1" stream 1
    stop_sink_captures
}

# The sine was heard on the first sink and on none of the others.
heard_only_on() {   # NAME SINK OTHER...
    local name=$1 sink=$2 other peak
    shift 2
    peak=$(stat_value "$E2E_TMP/$name-$sink.wav" "Max level")
    within "$peak" 0.45 0.55 || fail "$name: the default sink $sink had peak $peak, expected 0.5"
    for other in "$@"; do
        peak=$(stat_value "$E2E_TMP/$name-$other.wav" "Max level")
        within "$peak" 0 0.001 || fail "$name: sink $other, not the default, had peak $peak"
    done
}

add_sink() { pactl load-module module-null-sink sink_name="$1" rate=44100 channels=2 >/dev/null; }

add_sink spk2
capture_sinks two-sinks spk spk2
heard_only_on two-sinks spk spk2
pactl set-default-sink spk2
capture_sinks moved-default spk spk2
heard_only_on moved-default spk2 spk
add_sink spk3
capture_sinks three-sinks spk spk2 spk3
heard_only_on three-sinks spk2 spk spk3
pactl set-default-sink spk3
capture_sinks three-sinks-moved spk spk2 spk3
heard_only_on three-sinks-moved spk3 spk spk2

# The default moved while the stream plays: the stream follows it.
pactl set-default-sink spk
start_sink_captures moved-while-playing spk spk2
"$app" stream 3 >"$E2E_TMP/moved-while-playing.out" 2>&1 &
sleep 1.5
pactl set-default-sink spk2
wait $! || fail "moved-while-playing: exit $?"
stop_sink_captures
for sink in spk spk2; do
    peak=$(stat_value "$E2E_TMP/moved-while-playing-$sink.wav" "Max level")
    within "$peak" 0.45 0.55 || fail "moved-while-playing: sink $sink had peak $peak, expected 0.5"
done
pactl set-default-sink spk

# --- A player: the sound file played through OpenAL reaches the sink. ---
start_capture "$E2E_TMP/player.wav"
run_app player player "$sound" 1
stop_capture
peak=$(stat_value "$E2E_TMP/player.wav" "Max level")
within "$peak" 0.1 1 || fail "player capture peak $peak: nothing was heard"

echo "kit audio: stream $blocks blocks, peak 0.5 at ${frequency} Hz, on the default of 1, 2 and 3 sinks; player peak $peak"
