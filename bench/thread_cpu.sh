#!/usr/bin/env bash
# Where a program's CPU goes, thread by thread: each program runs full screen on a fresh Xvfb
# (1920x1080x24, llvmpipe on 2 threads) with a PulseAudio null sink, and after a warm-up the CPU
# time of each of its threads is taken over SECONDS, in milliseconds per frame at 60 fps. Threads
# of one name are summed (llvmpipe's rasterisers, the sound libraries' PulseAudio loops), so
# unnamed helper threads appear under the program's own name, apart from the main thread.
# Usage: thread_cpu.sh SECONDS PROGRAM [ARGS...]
# e.g.   bench/thread_cpu.sh 10 build/release/game/game_staged play11
#        bench/thread_cpu.sh 10 build/release/bench/minimal_glut
set -euo pipefail
seconds=$1
shift
. "$(dirname "$0")/../tests/e2e/lib.sh"

# "tid name ticks" for every thread of the program.
snapshot() {
    for task in /proc/"$GAME_PID"/task/*; do
        tid=$(basename "$task")
        printf '%s %s %s\n' "$tid" "$(tr ' ' _ <"$task/comm")" "$(cpu_ticks "$GAME_PID/task/$tid")"
    done | sort
}

start_xvfb 1920x1080x24
start_pulse
launch_game "$E2E_TMP/program.log" "$@"
sleep 3
snapshot >"$E2E_TMP/before"
sleep "$seconds"
snapshot >"$E2E_TMP/after"
main_tid=$GAME_PID
join "$E2E_TMP/before" "$E2E_TMP/after" | awk -v main="$main_tid" -v s="$seconds" -v tck="$(getconf CLK_TCK)" '
    { name = $1 == main ? "main thread" : $2; ms[name] += ($5 - $3) * 1000 / tck / (s * 60); total += ($5 - $3) * 1000 / tck / (s * 60) }
    END {
        for (n in ms) printf "%-24s %6.2f ms/frame\n", n, ms[n]
        printf "%-24s %6.2f ms/frame\n", "all threads", total
    }' | sort -k1,1
