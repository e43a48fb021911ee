#!/usr/bin/env bash
# The whole game process against the bare GLUT program (minimal_glut), full screen on a private
# Xvfb at 1920x1080x24 with Mesa's llvmpipe on 2 threads, a null sink of the tests' private sound
# server (PipeWire or PulseAudio, as lib.sh's start_sound_server chooses). Two cases, each the real
# game in a staged scene (game_staged, fixed seed):
#   heavy  level 11 in play, 1000 debris particles, the ship thrusting, the music playing
#   title  the title screen, the music playing
# In each case the game and the bare program run in pairs, one after the other, the order
# alternating from pair to pair so that neither always runs first; one untimed launch of each
# comes first, so that every timed launch finds the page cache and Mesa's shader cache warm.
#
# Each run: the time from exec to the first finished swap (start-up), the median of three launches
# (two stopped at once, then the measured one); then, after a warm-up, over a measured window: the
# frames drawn (swaps, counted by the LD_PRELOAD shim swap_counter), the CPU time (utime + stime)
# of the program, of the X server and of the sound server (all of its processes: PipeWire's three,
# so that the figure counts the same work on either server); at the end the program's peak RSS
# (VmHWM) and its resident memory split by what holds it (rss_by_kind). The game also writes each
# frame's onDraw wall and main-thread CPU time (STAGE_DRAW_TIMES); the medians over the measured
# frames are kept. For a game run the music is checked: the game's RtAudio stream must be on the
# null sink and running, else the run is marked "silent". Each program is stopped with a real
# Escape key.
#
# Usage: process_bench.sh GAME_BUILD BARE_BUILD OUT_DIR SECONDS PAIRS
#   GAME_BUILD holds game/game_staged; BARE_BUILD holds bench/minimal_glut and the shim.
# Writes OUT_DIR/runs.tsv, one line per run (columns named in its first line), and the programs'
# logs beside it.
set -euo pipefail
game_build="$1"
bare_build="$2"
out="$3"
seconds="$4"
pairs="$5"
warmup=2

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../tests/e2e/lib.sh
. "$here/../tests/e2e/lib.sh"

game="$game_build/game/game_staged"
bare="$bare_build/bench/minimal_glut"
shim="$bare_build/bench/libswap_counter.so"
for f in "$game" "$bare" "$shim"; do
    [ -e "$f" ] || fail "process_bench: missing $f"
done
mkdir -p "$out"
runs="$out/runs.tsv"
now_ns() { date +%s%N; }
swaps() { awk '{ print $2 }' "$1" 2>/dev/null || echo 0; }
has_swapped() { [ "$(swaps "$1")" -gt 0 ] 2>/dev/null; }

# launch NAME COUNTER PROGRAM [ARGS...]: starts it under the shim and returns once it has drawn a
# frame. Its pid goes in lib.sh's GAME_PID, so that lib.sh's clean-up kills it if the script ends
# early.
launch() {
    local name=$1 counter=$2
    shift 2
    rm -f "$counter" "$E2E_TMP/draw-times"
    SWAP_COUNTER_FILE="$counter" SWAP_COUNTER_T0="$(now_ns)" LD_PRELOAD="$shim" \
        STAGE_DRAW_TIMES="$E2E_TMP/draw-times" "$@" >>"$out/$name.log" 2>&1 &
    GAME_PID=$!
    wait_for 20 has_swapped "$counter" || fail "$name drew no frame (log: $out/$name.log)"
}

# A real Escape through the X server, with the pointer over the full-screen window since nothing
# else gives it focus. A program that ignores it is killed and the run fails.
stop_run() {
    local name=$1
    xdotool mousemove 960 540 key Escape >/dev/null 2>&1 || true
    wait_exit "$GAME_PID" 5
    GAME_PID=
    [ "$E2E_EXIT_CODE" = 0 ] ||
        fail "$name did not end with code 0 on Escape ($E2E_EXIT_CODE; log: $out/$name.log)"
}

# "playing" when the process's music stream (RtAudio's, through ALSA's pulse plug-in or straight to
# PulseAudio) is on the null sink and not corked, else "silent". OpenAL's stream of the sound
# effects is another sink input of the same process, and does not count.
music_state() {
    pactl list sink-inputs 2>/dev/null | awk -v pid="\"$1\"" '
        /^Sink Input #/ { corked = ""; rtaudio = 0; mine = 0 }
        /^\tCorked:/ { corked = $2 }
        /application.name = "(RtAudio|ALSA plug-in)/ { rtaudio = 1 }
        $1 == "application.process.id" && $3 == pid { mine = 1 }
        rtaudio && mine && corked == "no" { found = 1 }
        END { print found ? "playing" : "silent" }'
}

# median_after FILE FROM COLUMN: the median of that column of the draw times after line FROM.
median_after() {
    tail -n +"$(($2 + 1))" "$1" | awk -v c="$3" '{ print $c }' | sort -g |
        awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "-" }'
}

# "wall cpu": the medians of onDraw's times over the frames after the first FROM, or "- -" for a
# program that wrote none.
draw_medians() {
    local from=$1 file="$E2E_TMP/draw-times"
    if [ -s "$file" ]; then
        echo "$(median_after "$file" "$from" 1) $(median_after "$file" "$from" 2)"
    else
        echo "- -"
    fi
}

# The process's resident memory now, in MB, by what holds it: "driver libraries heap shared".
# driver: the OpenGL stack (Mesa's llvmpipe and the LLVM it compiles with, libGL and friends);
# libraries: every other mapped file, the program's own included; heap: the heap and other
# private anonymous memory (thread stacks, the allocator's arenas, the driver's buffers);
# shared: shared memory (the X image that frames are put to, the sound server's pool).
rss_by_kind() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / {
             name = NF >= 6 ? $6 : ""
             kind = name ~ /^\// ? "libraries" : "heap"
             if (name ~ /\/dri\/|libLLVM|libGL(X|X_mesa|dispatch)?\.so|libglapi/) kind = "driver"
             if (name ~ /^\/(SYSV|memfd:)/ || $2 ~ /s$/) kind = "shared"
             next }
         /^Rss:/ { kb[kind] += $2 }
         END { m = 1024
               printf "%.1f %.1f %.1f %.1f", kb["driver"] / m, kb["libraries"] / m, kb["heap"] / m, kb["shared"] / m }
        ' "/proc/$1/smaps"
}

sound_server_ticks() {
    local pid total=0
    for pid in $(sound_server_pids); do total=$((total + $(cpu_ticks "$pid"))); done
    echo "$total"
}

# sample PID COUNTER: "ns program_ticks x_ticks sound_ticks swaps" now.
sample() {
    echo "$(now_ns) $(cpu_ticks "$1") $(cpu_ticks "$E2E_XVFB_PID") $(sound_server_ticks) $(swaps "$2")"
}

# run CASE PAIR NAME PROGRAM [ARGS...]: one measured run, appended to runs.tsv.
run() {
    local case=$1 pair=$2 name=$3
    shift 3
    local counter="$E2E_TMP/$name.swaps" starts=() i
    for i in 1 2; do
        launch_once "$name" "$@"
        starts+=("$launched_ms")
    done
    launch "$name" "$counter" "$@"
    local startup before after music=- hwm kinds draw
    starts+=("$(first_swap_ms "$counter")")
    startup="$(printf '%s\n' "${starts[@]}" | sort -g | sed -n 2p)"
    sleep "$warmup"
    before="$(sample "$GAME_PID" "$counter")"
    sleep "$seconds"
    after="$(sample "$GAME_PID" "$counter")"
    hwm="$(awk '/^VmHWM:/ { print $2 }' "/proc/$GAME_PID/status")"
    kinds="$(rss_by_kind "$GAME_PID")"
    [ "$name" = game ] && music="$(music_state "$GAME_PID")"
    stop_run "$name"
    draw="$(draw_medians "$(echo "$before" | awk '{ print $5 }')")"
    echo "$before $after" | awk -v c="$case" -v p="$pair" -v n="$name" -v up="$startup" -v hwm="$hwm" \
        -v kinds="$kinds" -v draw="$draw" -v music="$music" -v tck="$(getconf CLK_TCK)" '{
        frames = $10 - $5; ms = 1000 / tck / frames
        printf "%s\t%s\t%s\t%s\t%d\t%.2f\t%.4f\t%.4f\t%.4f\t%.1f\t%s\t%s\t%s\n", c, p, n, up, frames,
            frames / (($6 - $1) / 1e9), ($7 - $2) * ms, ($8 - $3) * ms, ($9 - $4) * ms, hwm / 1024,
            kinds, draw, music }' | tr ' ' '\t' >>"$runs"
}

first_swap_ms() { awk '{ print $8 }' "$1"; }

# launch_once NAME PROGRAM [ARGS...]: launches it until its first frame and stops it; the start-up
# time is left in launched_ms.
launch_once() {
    local name=$1
    shift
    launch "$name" "$E2E_TMP/$name.swaps" "$@"
    stop_run "$name"
    launched_ms="$(first_swap_ms "$E2E_TMP/$name.swaps")"
}

# bench_case CASE SCENE: the warm-up launches, then the pairs.
bench_case() {
    local case=$1 scene=$2 pair
    launch_once bare "$bare"
    launch_once game "$game" "$scene"
    for pair in $(seq "$pairs"); do
        if [ $((pair % 2)) = 1 ]; then
            run "$case" "$pair" bare "$bare"
            run "$case" "$pair" game "$game" "$scene"
        else
            run "$case" "$pair" game "$game" "$scene"
            run "$case" "$pair" bare "$bare"
        fi
        echo "process_bench: $case pair $pair of $pairs done" >&2
    done
}

columns="case pair program startup_ms frames fps cpu_ms x_ms sound_ms peak_rss_mb rss_driver_mb"
columns+=" rss_libraries_mb rss_heap_mb rss_shared_mb draw_wall_us draw_cpu_us music"
echo "$columns" | tr ' ' '\t' >"$runs"
start_xvfb
: >"$out/bare.log"
: >"$out/game.log"
start_sound_server
bench_case heavy play11
bench_case title title
echo "process_bench: display $DISPLAY, $warmup s warm-up and $seconds s measured per run," \
    "$pairs pairs per case" >&2
