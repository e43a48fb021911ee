#!/usr/bin/env bash
# Counts the gaps in the game's music on a loaded machine: the game at level 11 (game_staged won,
# whose only sound after the start-up chime is the music of level 11's planets) under Xvfb with a
# PulseAudio null sink, one busy loop per core but two, and SECONDS of what the sink plays
# recorded from its monitor. That music is never exactly zero for long, so every run of 64 or more
# zero frames is a gap: blocks that did not reach the sink in time.
# Usage: music_gaps.sh GAME_STAGED [SECONDS]   (default 180)
# Prints the number of gaps, the silence they add up to and the longest, and how many underflows of
# its own device queue the game saw (RtAudio's "Stream over/underflow detected." lines).
set -euo pipefail
staged=$1 seconds=${2:-180}
. "$(dirname "$0")/../tests/e2e/lib.sh"

LOAD_PIDS=()
stop_load() {
    for pid in "${LOAD_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    LOAD_PIDS=()
}
trap 'stop_load; e2e_cleanup' EXIT

start_xvfb 1920x1080x24
start_pulse
launch_game "$E2E_TMP/game.log" "$staged" won
wait_for 20 streams_playing || fail "the game's sound never reached the server"
sleep 5   # the success sound of the start-up has ended: from here on only the music is heard

for _ in $(seq $(($(nproc) - 2))); do
    bash -c 'while :; do :; done' &
    LOAD_PIDS+=($!)
done
start_capture "$E2E_TMP/music.wav"
sleep "$seconds"
stop_capture
stop_load
echo "the game saw $(grep -c 'over/underflow' "$GAME_LOG" || true) underflows of its own device queue"

# The recorder's own start: skip to the first sound.
sox "$E2E_TMP/music.wav" -t dat - remix 1 2>/dev/null | awk '
    /^;/ { next }
    { zero = ($2 == 0) }
    !heard { if (!zero) heard = 1; next }
    zero { run++; next }
    run >= 64 { gaps++; silent += run; if (run > longest) longest = run }
    { run = 0 }
    END {
        if (!heard) { print "no music was heard"; exit 1 }
        printf "%d gaps of 64 frames or more in %d s of music under load: %.2f s silent in all, ", \
            gaps, NR / 44100, silent / 44100
        printf "the longest %.1f blocks of 256 frames\n", longest / 256
    }'
