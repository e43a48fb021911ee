#!/bin/bash
# End-to-end test of the kit's sound on real libraries: the RtAudio output stream and the OpenAL
# players with no sound server at all; the stream on a JACK server (the fallback route where no
# PulseAudio runs) at several periods, other than the app's 256 frames too; then both heard
# through a null sink of the tests' sound server (PipeWire or PulseAudio, lib.sh), the stream with
# two and three sinks, the default among them moved before it starts and while it plays. Each stream's whole standard error is checked: a
# working start prints nothing, one without sound one line.
# Usage: kit_audio_test.sh KIT_AUDIO_APP SOUND_FILE
set -u
. "$(dirname "$0")/lib.sh"

app=$1
sound=$2
[ -x "$app" ] && [ -f "$sound" ] || fail "usage: kit_audio_test.sh KIT_AUDIO_APP SOUND_FILE"

# In the sanitizer builds the list of suppressions used would reach standard error, which is
# checked here for the libraries' messages.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# Runs the app with a time limit; its stdout and stderr go to $E2E_TMP/NAME.out and NAME.err.
run_app() {
    local name=$1 code=0
    shift
    timeout -k 5 30 "$app" "$@" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" || code=$?
    [ "$code" = 0 ] || fail "$name: exit $code (124: timed out); stderr: $(tail -n 5 "$E2E_TMP/$name.err")"
}

# The stream's report line (see kit_audio_app.cpp).
stream_line() { grep '^blocks ' "$E2E_TMP/$1.out"; }

# Nothing at all on standard error, the libraries' messages included.
expect_quiet() {   # NAME
    [ ! -s "$E2E_TMP/$1.err" ] || fail "$1: standard error is not empty: $(head -c 600 "$E2E_TMP/$1.err")"
}

# Where the system grants real-time scheduling, the stream's audio thread has it: round-robin at 4
# on a thread of its own, or the real-time policy a JACK server gave its thread, not lowered.
realtime_allowed() { chrt -r 4 true 2>/dev/null; }
expect_scheduling() {   # NAME EXPECTED_WHERE_ALLOWED
    local seen
    seen=$(stream_line "$1" | sed 's/.* scheduling //')
    if realtime_allowed; then
        [[ $seen == $2 ]] || fail "$1: the audio thread runs with scheduling '$seen', expected $2"
    else
        [[ $seen == "OTHER 0" ]] || fail "$1: scheduling '$seen' where real time is not allowed"
    fi
}

stat_value() {   # FILE NAME: one line of `sox FILE -n stats` (overall column)
    sox "$1" -n stats 2>&1 | awk -v name="$2" 'index($0, name) == 1 { print $(NF - 2) }'
}

within() {   # VALUE LOW HIGH
    awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v >= lo && v <= hi) }'
}

# --- No sound server: the stream says why in one line and the program goes on; so do the players. ---
(
    export XDG_RUNTIME_DIR="$E2E_TMP/no-server" PULSE_SERVER="unix:$E2E_TMP/no-server/native"
    export JACK_DEFAULT_SERVER=kalvora-no-server
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    run_app no-server-stream stream 0.5
    if [ ! -e /dev/snd ]; then   # a sound card would give ALSA a device to open
        grep -q "^blocks 0 " "$E2E_TMP/no-server-stream.out" ||
            fail "the stream played without a server: $(cat "$E2E_TMP/no-server-stream.out")"
        expected="[ error ] ofSoundStream: no sound output found, so no music; tried ALSA's default device"
        expected+=" (cannot find card '0'), JACK (no server), PulseAudio (no server), ALSA's devices"
        expected+=" (cannot find card '0')"
        [ "$(cat "$E2E_TMP/no-server-stream.err")" = "$expected" ] ||
            fail "without any server, standard error is not the one line expected: $(head -c 1500 "$E2E_TMP/no-server-stream.err")"
    fi
    printf '[general]\ndrivers = kalvora-no-such-backend\n' >"$E2E_TMP/no-device.conf"
    ALSOFT_CONF="$E2E_TMP/no-device.conf" run_app no-device-player player "$sound" 0.2
    grep -q "no audio device" "$E2E_TMP/no-device-player.err" ||
        fail "no warning about the missing device: $(cat "$E2E_TMP/no-device-player.err")"
    grep -q "^played" "$E2E_TMP/no-device-player.out" || fail "the silent player did not run on"
) || exit 1

# --- JACK at several periods, 128 to 2048 frames and 1000, none reached through PulseAudio: the ---
# fallback route finds the server, the app is called with its own 256-frame blocks whatever the
# period, and its port plays the sine whole: no silent tail after the first 256 frames of each
# period, as when the app was handed the device's blocks and mixed only 256 frames of each.
# The server is named after this build, so that a registration a crashed server left behind is
# taken back by the next run (JACK keeps a few, by name).
JACK_PID=
stop_jack() {
    if [ -n "$JACK_PID" ]; then
        kill "$JACK_PID" 2>/dev/null || true
        wait "$JACK_PID" 2>/dev/null || true
        JACK_PID=
    fi
}
# jack_lsp and jack_rec are given time limits: a JACK server that a loaded machine has run late
# may leave its clients waiting for it.
jack_port_up() { timeout 5 jack_lsp | grep -qx 'RtApiJack:outport 0'; }

# The share of non-zero samples of the first channel in %, the runs of 16 zeros or more, and the
# longest run of zeros.
silence_of() {   # FILE
    sox "$1" -t dat - remix 1 2>/dev/null | awk '
        /^;/ { next }
        { n++ }
        $2 == 0 { if (++run == 16) gaps++; if (run > longest) longest = run; next }
        { heard++; run = 0 }
        END { printf "%.2f %d %d\n", n ? 100 * heard / n : 0, gaps, longest }'
}

(
    export XDG_RUNTIME_DIR="$E2E_TMP/jack-only" PULSE_SERVER="unix:$E2E_TMP/jack-only/native"
    export JACK_DEFAULT_SERVER="kalvora-e2e-$(printf %s "$app" | md5sum | cut -c 1-8)"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    trap stop_jack EXIT
    for period in 128 256 512 1000 1024 2048; do
        jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p "$period" >"$E2E_TMP/jackd-$period.log" 2>&1 &
        JACK_PID=$!
        wait_for 10 timeout 5 jack_lsp || fail "jackd did not start: $(tail -n 3 "$E2E_TMP/jackd-$period.log")"
        name=jack-$period
        timeout -k 5 30 "$app" stream 3 >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
        stream=$!
        wait_for 10 jack_port_up || fail "$name: no port from the app: $(head -c 600 "$E2E_TMP/$name.err")"
        timeout -k 2 10 jack_rec -f "$E2E_TMP/$name.wav" -d 1.5 'RtApiJack:outport 0' >/dev/null 2>&1 ||
            fail "$name: jack_rec did not record"
        wait "$stream" || fail "$name: exit $?"
        stop_jack
        read -r heard gaps longest < <(silence_of "$E2E_TMP/$name.wav")
        echo "JACK at $period frames: $heard % of the samples non-zero, $gaps gaps, the longest $longest samples"
        # A period's tail left silent would be a gap in each one; two are allowed for periods that
        # the loaded machine ran late (JACK then plays silence, and its log says so).
        [ "$gaps" -le 2 ] || fail "$name: the sine has $gaps gaps, $heard % non-zero, the longest $longest samples; JACK's log: $(grep -ci xrun "$E2E_TMP/jackd-$period.log") late periods"
        expect_quiet "$name"
        stream_line "$name" | grep -q ' frames 256 ' || fail "$name: $(stream_line "$name")"
        expect_scheduling "$name" 'FIFO *'
        notice="ofSoundStream: the sound system plays blocks of $period frames, not 256"
        if [ "$period" = 256 ]; then ! grep -q "$notice" "$E2E_TMP/$name.out"
        else grep -q "$notice" "$E2E_TMP/$name.out"; fi || fail "$name: the granted period's notice: $(cat "$E2E_TMP/$name.out")"
    done
) || exit 1

start_pulse

# --- The stream: a 440 Hz sine at 0.5 for 2 s reaches the sink, and stops with close. ---
# Its device queue holds 90 ms or more. PipeWire's pulse server shows the length the stream asked
# for (pulse.attr.tlength, in bytes of float stereo); PulseAudio shows only how full its buffer
# is, which comes near that length (84 ms on a quiet machine) but falls short of it while the
# machine is busy (81 ms seen with the end-to-end tests run four at once). There the bound is
# 60 ms: still far above the 23 ms of the app's own four blocks, the queue this check guards against.
sink_input_queue() {   # in microseconds
    pactl list sink-inputs | awk '
        /^Sink Input #/ { latency = 0; length_ = 0; mine = 0 }
        /Buffer Latency:/ { latency = $3 }
        /pulse.attr.tlength = / { value = $3; gsub(/"/, "", value); length_ = value }
        /application.name = ".*kit_audio_app\]"/ { mine = 1 }
        /^$/ && mine { exit }
        END { print !mine ? 0 : length_ ? int(length_ / 8 / 44100 * 1e6) : latency + 0 }'
}
queue_needed=60000
[ "$E2E_SOUND_SERVER" = pulseaudio ] || queue_needed=90000
start_capture "$E2E_TMP/stream.wav"
"$app" stream 2 >"$E2E_TMP/stream.out" 2>"$E2E_TMP/stream.err" &
stream=$!
queue=0
until process_ended "$stream"; do
    latency=$(sink_input_queue)
    [ "${latency:-0}" -le "$queue" ] || queue=$latency
    sleep 0.1
done
wait "$stream" || fail "stream: exit $?"
stop_capture
[ "$queue" -ge "$queue_needed" ] || fail "the stream's queue on $E2E_SOUND_SERVER reached $queue us, not 90 ms"
expect_quiet stream
expect_scheduling stream 'RR 4'
read -r _ blocks _ after _ <<<"$(stream_line stream)"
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
expect_quiet fallback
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
        record_sink "$sink" "$E2E_TMP/$name-$sink.wav"
        SINK_CAPTURES+=("$E2E_RECORDING_PID")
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
    expect_quiet "$1"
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

echo "kit audio: stream $blocks blocks, queue $((queue / 1000)) ms, peak 0.5 at ${frequency} Hz, on the default of 1, 2 and 3 sinks; player peak $peak"
