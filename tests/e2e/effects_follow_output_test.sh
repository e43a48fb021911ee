#!/usr/bin/env bash
# The sound effects follow the system's default output as the music does, on the test's sound
# server (PipeWire or PulseAudio, see lib.sh's start_sound_server). Two outputs, null sinks spk (the default) and spk2; while the effects play, (a) the
# default output moves to spk2, then (b) the sink they play on is removed. Each time the stream
# must land on the new default or on the remaining sink (pactl list sink-inputs), be heard there
# and no longer on the old sink (recordings of both monitors), with no silence at the switch
# longer than the switch itself:
#   - effects_app, one looping player. Its loop is a ramp, so that a sample's value tells where in
#     the loop it is: the silent gap at a switch is the part of the loop that was never heard;
#   - the same with the user's own OpenAL configuration forbidding moves: the user's choice wins
#     at (a), and at (b) the kit opens the remaining output and the loop carries on;
#   - the real game under Xvfb with the thrust key held: its music and its effects both move.
# Usage: effects_follow_output_test.sh EFFECTS_APP KALVORA
# Prints per server and case where the streams went, the share of sounding samples on each sink
# between the switches, the gaps, and what the players' per-frame update cost.
set -euo pipefail
app=$1
game=$2
. "$(dirname "$0")/lib.sh"

RATE=44100
RAMP_FRAMES=$((4 * RATE))   # the loop: 4 s rising from -0.8 to 0.8
# A move takes a few ms; opening another device up to a few hundred, on a loaded machine more. A
# loaded machine also drops a little here and there.
MAX_GAP_MS=1000
HEARD=90                    # % of frames sounding at least
GAME_HEARD=50               # the game's own sound, far from planets and slow, has quiet stretches
SILENT=5                    # % at most

APP_PID=
CAPTURE_PIDS=()

stop_app() {
    if [ -n "$APP_PID" ]; then
        kill "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
        APP_PID=
    fi
}

stop_captures() {
    if [ ${#CAPTURE_PIDS[@]} -gt 0 ]; then
        kill -INT "${CAPTURE_PIDS[@]}" 2>/dev/null || true
        wait "${CAPTURE_PIDS[@]}" 2>/dev/null || true
        CAPTURE_PIDS=()
    fi
}

trap 'code=$?; set +e; stop_app; stop_captures; (exit $code); e2e_cleanup' EXIT

add_sink() { pactl load-module module-null-sink sink_name="$1" rate=$RATE channels=2 >/dev/null; }
sink_exists() { pactl list short sinks | awk -v s="$1" '$2 == s { found = 1 } END { exit !found }'; }
default_is() { [ "$(pactl get-default-sink)" = "$1" ]; }

# Both sinks there, spk the default.
reset_sinks() {
    local sink
    for sink in spk spk2; do sink_exists "$sink" || add_sink "$sink"; done
    wait_for 10 sink_exists spk2 || fail "the null sinks did not appear"
    pactl set-default-sink spk
    wait_for 10 default_is spk || fail "the default sink does not become spk"
}

# "SINK PROGRAM" for every stream playing on the server.
streams() {
    { pactl list short sinks | sed 's/^/SINK /'; pactl list sink-inputs; } | awk '
        $1 == "SINK" { name[$2] = $3; next }
        /^Sink Input #/ { flush(); sink = ""; program = "" }
        /^\tSink: / { sink = $2 }
        /application.process.binary = / { program = $3; gsub(/"/, "", program) }
        END { flush() }
        function flush() { if (sink != "") print name[sink], program }'
}

# The sinks of the streams of PROGRAM, one a line, sorted.
sinks_of() { streams | awk -v p="$1" '$2 == p { print $1 }' | sort; }

# COUNT streams of PROGRAM, all on SINK.
all_on() {
    local sinks
    sinks=$(sinks_of "$1")
    [ -n "$sinks" ] && [ "$(wc -l <<<"$sinks")" = "$3" ] && [ "$(sort -u <<<"$sinks")" = "$2" ]
}

# A recording of a sink's monitor must stay with that sink. PipeWire moves it with the default
# sink unless it is told not to reconnect (the recordings say so); PulseAudio, which has no such
# word, takes the default sink's monitor for the default source and moves recordings with that,
# unless the default source is one of its own: a source that records nothing. It also receives the
# recordings of a sink that goes away.
pin_pulse_recordings() {
    pactl load-module module-null-source source_name=quiet >/dev/null
    pactl set-default-source quiet
}

# The recordings of both monitors, $E2E_TMP/CASE-SINK.wav.
start_captures() {   # CASE
    local sink
    for sink in spk spk2; do
        parec -d "$sink.monitor" --property=node.dont-reconnect=true --latency-msec=20 --file-format=wav \
            --format=float32le --rate=$RATE --channels=2 "$E2E_TMP/$1-$sink.wav" 2>>"$E2E_TMP/parec.log" &
        CAPTURE_PIDS+=($!)
    done
    for sink in spk spk2; do
        wait_for 15 file_longer_than "$E2E_TMP/$1-$sink.wav" 4096 || fail "$1: no samples from $sink's monitor"
    done
}

# Notes how far each recording has got at an event: "EVENT FRAME-ON-SPK FRAME-ON-SPK2".
mark() {   # CASE EVENT
    local sink frames=()
    for sink in spk spk2; do
        frames+=($(($(stat -c %s "$E2E_TMP/$1-$sink.wav") / 8)))
    done
    echo "$2 ${frames[*]}" >>"$E2E_TMP/$1.marks"
}

# One line per event and sink: "SHARE SINK EVENT LIVE FRAMES" counts the sounding frames from 0.5 s
# after the event to 0.3 s before the next; "STRETCH SINK START END FIRST LAST" gives each sounding
# stretch (10 ms of silence ends one) with the left channel 2048 frames after its start, past the
# fade-in of a newly started sound, and 200 frames before its end.
recording_report() {   # CASE SINK
    sox "$E2E_TMP/$1-$2.wav" -t dat - 2>/dev/null | awk -v sink="$2" -v rate=$RATE -v marks="$E2E_TMP/$1.marks" '
        BEGIN {
            column = sink == "spk" ? 2 : 3
            n = 0
            while ((getline line < marks) > 0) { split(line, f, " "); event[n] = f[1]; at[n++] = f[column] }
            for (i = 0; i < n; i++) { from[i] = at[i] + rate / 2; to[i] = i + 1 < n ? at[i + 1] - 0.3 * rate : -1 }
        }
        /^;/ { next }
        {
            v = $2; frame = frames++
            ring[frame % 4096] = v
            sounding = v > 1e-4 || v < -1e-4
            for (i = 0; i < n; i++)
                if (frame >= from[i] && (to[i] < 0 || frame < to[i])) { total[i]++; live[i] += sounding }
            if (sounding) {
                if (!inside) { inside = 1; start = frame }
                last = frame
            } else if (inside && frame - last >= rate / 100) end_stretch()
            if (inside && frame == start + 2048) first = v
        }
        END {
            if (inside) end_stretch()
            for (i = 0; i < n; i++) if (to[i] >= 0) print "SHARE", sink, event[i], live[i] + 0, total[i] + 0
        }
        function end_stretch() {
            if (last - start > 2048) print "STRETCH", sink, start, last, first, ring[(last - 200) % 4096]
            inside = 0
        }'
}

# The silent gap at a switch, in ms, from the end of the stretch heard on OLD before it to the
# start of the one heard on NEW after it and before the next event, by the places in the loop that the ramp's values give
# (negative when the two overlap); "none" when one of them is missing.
gap_ms() {   # CASE EVENT OLD NEW
    awk -v event="$2" -v old="$3" -v new="$4" -v loop=$RAMP_FRAMES -v rate=$RATE '
        FILENAME ~ /marks$/ {
            if (following) { until["spk"] = $2; until["spk2"] = $3; following = 0 }
            if ($1 == event) { at["spk"] = $2; at["spk2"] = $3; following = 1 }
            next
        }
        $1 == "STRETCH" && $2 == old && $3 < at[old] { last = $6; found_old = 1 }
        $1 == "STRETCH" && $2 == new && $3 >= at[new] - 0.1 * rate && $3 < until[new] && !found_new {
            first = $5; found_new = 1
        }
        END {
            if (!found_old || !found_new) { print "none"; exit }
            gap = (place(first) - 2048 - place(last) - 200) % loop
            if (gap < 0) gap += loop
            if (gap > loop / 2) gap -= loop
            printf "%.1f\n", 1000 * gap / rate
        }
        function place(v) { return (v + 0.8) / 1.6 * loop }' "$E2E_TMP/$1.marks" "$E2E_TMP/$1.report"
}

# The share of sounding frames on SINK after EVENT, in %, or "-" when the recording had ended.
share() {   # CASE SINK EVENT
    awk -v sink="$2" -v event="$3" '
        $1 == "SHARE" && $2 == sink && $3 == event && $5 > 0 { printf "%.0f", 100 * $4 / $5; found = 1 }
        END { if (!found) printf "-" }' "$E2E_TMP/$1.report"
}

report_recordings() {   # CASE
    stop_captures
    { recording_report "$1" spk; recording_report "$1" spk2; } >"$E2E_TMP/$1.report"
}

# The module that made the null sink.
sink_module() {
    pactl list short modules |
        awk -v arg="sink_name=$1" '$2 == "module-null-sink" && index($0 " ", arg " ") { print $1 }'
}

FAILURES=()
check() {   # MESSAGE COMMAND...: notes MESSAGE as a failure unless COMMAND succeeds
    local message=$1
    shift
    "$@" || FAILURES+=("$message")
}
at_least() { awk -v v="$1" -v lo="$2" 'BEGIN { exit !(v != "-" && v >= lo) }'; }
at_most() { awk -v v="$1" -v hi="$2" 'BEGIN { exit !(v != "-" && v <= hi) }'; }
gap_within() { [ "$1" != none ] && awk -v g="$1" -v max=$MAX_GAP_MS 'BEGIN { exit !(g <= max && g >= -max) }'; }

# Runs the switches while PROGRAM's COUNT streams play from spk: (a) the default moves to spk2,
# (b) the sink they are on goes. Sets ON_A and ON_B to the sinks they were on after each (as
# "SINK,SINK"), REMOVED to the sink removed and REMAINING to the other one.
switch_outputs() {   # CASE PROGRAM COUNT FOLLOWS_DEFAULT
    local name=$1 program=$2 count=$3
    wait_for 20 all_on "$program" spk "$count" || fail "$name: the streams never reached spk: $(streams)"
    sleep 1
    mark "$name" start
    sleep 2
    mark "$name" a
    pactl set-default-sink spk2
    if [ "$4" = yes ]; then wait_for 5 all_on "$program" spk2 "$count" || true; else sleep 2; fi
    ON_A=$(sinks_of "$program" | paste -sd,)
    sleep 2
    REMOVED=$(sinks_of "$program" | head -n 1)
    REMOVED=${REMOVED:-spk}
    REMAINING=$([ "$REMOVED" = spk ] && echo spk2 || echo spk)
    mark "$name" b
    pactl unload-module "$(sink_module "$REMOVED")"
    wait_for 5 all_on "$program" "$REMAINING" "$count" || true
    ON_B=$(sinks_of "$program" | paste -sd,)
    sleep 2
    mark "$name" stop
}

# Where the streams went and what each sink's recording held from the start to (a), from (a) to
# (b) and after (b).
describe() {   # CASE
    echo "$1: on spk; after (a) on ${ON_A:-nothing}; after (b) on ${ON_B:-nothing};" \
        "% sounding on spk $(share "$1" spk start) $(share "$1" spk a) $(share "$1" spk b)," \
        "on spk2 $(share "$1" spk2 start) $(share "$1" spk2 a) $(share "$1" spk2 b)"
}

ramp="$E2E_TMP/ramp.wav"
awk -v n=$RAMP_FRAMES -v rate=$RATE 'BEGIN {
    print "; Sample Rate " rate; print "; Channels 2"
    for (i = 0; i < n; i++) { v = -0.8 + 1.6 * i / n; printf "%d %.6f %.6f\n", i, v, v } }' >"$E2E_TMP/ramp.dat"
sox -D "$E2E_TMP/ramp.dat" -b 16 "$ramp"

# effects_app loops the ramp through (a) and (b). With "own-config" the user's ~/.alsoftrc
# forbids moves: the stream stays at (a), and at (b) the kit opens the remaining sink.
app_case() {   # SERVER CONFIG
    local name="$1-app-$2" home="$E2E_TMP/home-$2" follows=yes gap_a=- gap_b
    mkdir -p "$home"
    if [ "$2" = own-config ]; then
        printf '[pulse]\nallow-moves = false\n' >"$home/.alsoftrc"
        cp "$home/.alsoftrc" "$E2E_TMP/alsoftrc.before"
        follows=no
    fi
    reset_sinks
    start_captures "$name"
    HOME="$home" "$app" "$ramp" 60 >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    APP_PID=$!
    switch_outputs "$name" effects_app 1 "$follows"
    stop_app
    report_recordings "$name"
    [ "$follows" = no ] || gap_a=$(gap_ms "$name" a spk spk2)
    gap_b=$(gap_ms "$name" b "$REMOVED" "$REMAINING")
    echo "$(describe "$name"); gap at (a) $gap_a ms, at (b) $gap_b ms;" \
        "per-frame update: $(tail -n 1 "$E2E_TMP/$name.out")"
    sed 's/^/    effects_app: /' "$E2E_TMP/$name.err"
    check "$name: not heard on spk alone before (a)" at_least "$(share "$name" spk start)" $HEARD
    check "$name: heard on spk2 before (a)" at_most "$(share "$name" spk2 start)" $SILENT
    if [ "$follows" = yes ]; then
        check "$name: not on spk2 after (a)" [ "$ON_A" = spk2 ]
        check "$name: not heard on spk2 after (a)" at_least "$(share "$name" spk2 a)" $HEARD
        check "$name: still heard on spk after (a)" at_most "$(share "$name" spk a)" $SILENT
        check "$name: gap at (a) $gap_a ms" gap_within "$gap_a"
    else
        check "$name: the user's allow-moves = false was overridden" [ "$ON_A" = spk ]
        check "$name: the user's ~/.alsoftrc changed" cmp -s "$home/.alsoftrc" "$E2E_TMP/alsoftrc.before"
    fi
    check "$name: not on $REMAINING after (b)" [ "$ON_B" = "$REMAINING" ]
    check "$name: not heard on $REMAINING after (b)" at_least "$(share "$name" "$REMAINING" b)" $HEARD
    check "$name: gap at (b) $gap_b ms" gap_within "$gap_b"
}

# The real game, its thrust key held: its music and its effects move together.
game_case() {   # SERVER
    local name="$1-game"
    reset_sinks
    start_captures "$name"
    launch_game "$E2E_TMP/$name.log" "$game"
    wait_for 20 all_on kalvora spk 2 || fail "$name: the game's two streams never reached spk: $(streams)"
    xdotool key --window "$GAME_WINDOW" Return
    xdotool keydown --window "$GAME_WINDOW" Up
    switch_outputs "$name" kalvora 2 yes
    xdotool keyup --window "$GAME_WINDOW" Up
    xdotool key --window "$GAME_WINDOW" Escape
    expect_game_exit "$name: Escape"
    report_recordings "$name"
    describe "$name"
    sed 's/^/    game: /' "$GAME_LOG"
    check "$name: music and effects not both on spk2 after (a)" [ "$ON_A" = spk2,spk2 ]
    check "$name: still heard on spk after (a)" at_most "$(share "$name" spk a)" $SILENT
    check "$name: hardly heard on spk2 after (a)" at_least "$(share "$name" spk2 a)" $GAME_HEARD
    check "$name: music and effects not both on $REMAINING after (b)" [ "$ON_B" = "$REMAINING,$REMAINING" ]
    check "$name: hardly heard on $REMAINING after (b)" at_least "$(share "$name" "$REMAINING" b)" $GAME_HEARD
}

start_xvfb 1920x1080x24
start_sound_server
[ "$E2E_SOUND_SERVER" = pipewire ] || pin_pulse_recordings
app_case "$E2E_SOUND_SERVER" kit-default
app_case "$E2E_SOUND_SERVER" own-config
game_case "$E2E_SOUND_SERVER"

if [ ${#FAILURES[@]} -gt 0 ]; then
    printf 'FAIL: %s\n' "${FAILURES[@]}" >&2
    exit 1
fi
