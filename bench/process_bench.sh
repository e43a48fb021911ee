#!/usr/bin/env bash
# The whole game process against a bare GLUT program (minimal_glut), one after the other, each for
# the same wall time, full screen on a fresh Xvfb at 1920x1080x24 with Mesa's llvmpipe on 2 threads.
# There is no sound server: the game finds no audio device and runs silent, as it does on a machine
# without sound (its mixing thread does not run, and its sound effects are not played).
#
# For each program: the frames drawn (buffer swaps, counted by the LD_PRELOAD shim swap_counter),
# the CPU time per frame (utime + stime of /proc/<pid>/stat over the whole run, and over the run
# after the first two seconds), the time from exec to the first swap, and the peak RSS (VmHWM)
# just before it is stopped with a real Escape key. The frame rate is taken after the first two
# seconds as well.
#
# Usage: process_bench.sh <build folder> <results file> [seconds per program, default 20]
# The results file gets shell assignments (minimal_cpu_ms=..., game_rss_mb=..., ...).
set -euo pipefail
build="$1"
results="$2"
seconds="${3:-20}"
warmup=2
game="$build/game/kalvora"
minimal="$build/bench/minimal_glut"
shim="$build/bench/libswap_counter.so"
for f in "$game" "$minimal" "$shim"; do
  [ -e "$f" ] || { echo "process_bench: missing $f" >&2; exit 1; }
done

logs="$(dirname "$results")/process-logs"
rm -rf "$logs" && mkdir -p "$logs"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it out once it accepts clients.
start_display() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >"$logs/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    if [ -s "$work/display" ]; then
      export DISPLAY=":$(head -1 "$work/display")"
      return 0
    fi
    sleep 0.05
  done
  echo "process_bench: Xvfb did not start (log: $logs/xvfb.log)" >&2
  exit 1
}

# No sound server reachable and none spawned: an empty runtime folder and no autospawn.
silence_audio() {
  unset PULSE_SERVER
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  echo "autospawn = no" >"$work/client.conf"
  export PULSE_CLIENTCONFIG="$work/client.conf"
}

now_ns() { date +%s%N; }
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
swaps() { awk '{ print $2 }' "$1" 2>/dev/null || echo 0; }

# launch <name> <program> <counter file>: starts it under the shim and waits for its first frame;
# the pid is left in launched_pid.
launched_pid=""
launch() {
  local name="$1" program="$2" counter="$3"
  rm -f "$counter"
  (
    export SWAP_COUNTER_FILE="$counter" LP_NUM_THREADS=2
    export SWAP_COUNTER_T0="$(now_ns)"
    export LD_PRELOAD="$shim"
    exec "$program"
  ) >>"$logs/$name.log" 2>&1 &
  launched_pid=$!
  local first=0
  for _ in $(seq 400); do
    first="$(swaps "$counter")"
    [ "${first:-0}" -gt 0 ] && return 0
    kill -0 "$launched_pid" 2>/dev/null || break
    sleep 0.02
  done
  echo "process_bench: $name drew no frame (log: $logs/$name.log)" >&2
  kill "$launched_pid" 2>/dev/null; wait "$launched_pid" 2>/dev/null || true
  exit 1
}

# startup_ms <name> <program>: the median time to the first frame over three launches, page cache
# warm; each launch is ended with SIGTERM once it has drawn.
startup_ms() {
  local name="$1" program="$2" counter="$work/$1.startup" i
  for i in 1 2 3; do
    launch "$name" "$program" "$counter"
    kill -TERM "$launched_pid"; wait "$launched_pid" 2>/dev/null || true
    awk '{ print $8 }' "$counter"
  done | sort -n | sed -n 2p
}

# run_one <name> <program>: runs it, measures, stops it, appends <name>_* to the results.
run_one() {
  local name="$1" program="$2" counter="$work/$1.swaps"
  local up t0 pid
  up="$(startup_ms "$name" "$program")"
  t0="$(now_ns)"
  launch "$name" "$program" "$counter"
  pid="$launched_pid"

  sleep "$warmup"
  local warm_ticks warm_swaps warm_ns
  warm_ticks="$(cpu_ticks "$pid")"
  warm_swaps="$(swaps "$counter")"
  warm_ns="$(now_ns)"

  local left_ns=$(( t0 + seconds * 1000000000 - $(now_ns) ))
  [ "$left_ns" -gt 0 ] && sleep "$(awk -v n="$left_ns" 'BEGIN { printf "%.3f", n / 1e9 }')"
  local end_ticks end_swaps wall_ns report memory
  end_ticks="$(cpu_ticks "$pid")"
  report="$(cat "$counter")"
  end_swaps="$(echo "$report" | awk '{ print $2 }')"
  memory="$(awk '/^(VmHWM|RssAnon|RssFile|RssShmem):/ { printf "%s ", $2 }' "/proc/$pid/status")"
  wall_ns=$(( $(now_ns) - warm_ns ))

  stop "$name" "$pid"
  local tck
  tck="$(getconf CLK_TCK)"
  awk -v n="$name" -v r="$report" -v et="$end_ticks" -v es="$end_swaps" -v wt="$warm_ticks" -v ws="$warm_swaps" \
      -v mem="$memory" -v up="$up" -v wall="$wall_ns" -v tck="$tck" -v exitcode="$stop_status" 'BEGIN {
    split(r, f, " ")
    split(mem, m, " ")
    printf "%s_frames=%d\n", n, es
    printf "%s_fps=%.2f\n", n, (es - ws) / (wall / 1e9)
    printf "%s_cpu_ms=%.3f\n", n, et * 1000 / tck / es
    printf "%s_steady_cpu_ms=%.3f\n", n, (et - wt) * 1000 / tck / (es - ws)
    printf "%s_startup_ms=%.1f\n", n, up
    printf "%s_rss_mb=%.1f\n", n, m[1] / 1024
    printf "%s_rss_anon_mb=%.1f\n", n, m[2] / 1024
    printf "%s_rss_file_mb=%.1f\n", n, m[3] / 1024
    printf "%s_rss_shmem_mb=%.1f\n", n, m[4] / 1024
    printf "%s_swap_hook=%s\n", n, (f[4] > 0 ? "glXSwapBuffers" : "glutSwapBuffers")
    printf "%s_stop=%s\n", n, exitcode
  }' >>"$results"
}

# A real Escape through the X server (XTEST), with the pointer over the full-screen window since
# nothing else gives it focus; SIGTERM if the program is still there after three seconds.
stop_status=""
stop() {
  local name="$1" pid="$2"
  xdotool mousemove 960 540 key Escape >/dev/null 2>&1 || true
  for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "process_bench: $name ignored Escape, sending SIGTERM" >&2
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    stop_status="sigterm"
  else
    local rc=0
    wait "$pid" 2>/dev/null || rc=$?
    stop_status="escape_exit_$rc"
  fi
}

: >"$results"
start_display
silence_audio
run_one minimal "$minimal"
run_one game "$game"
echo "process_bench: display $DISPLAY, $seconds s each, no sound server; logs in $logs" >&2
