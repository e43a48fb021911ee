#!/usr/bin/env bash
# The game with its eight essence pictures replaced by hostile ones, against the same game with the
# pictures it ships, run in interleaved pairs full screen on a fresh Xvfb (1920x1080x24, llvmpipe
# on 2 threads, no sound server). For each run: the time from exec to the first drawn frame
# (counted by the swap_counter shim) and the peak RSS (VmHWM) two seconds after that frame. Prints
# each pair, then the medians and the spread (min..max) of the paired ratios hostile / good.
#
# The hostile pictures (written by write_huge_png, a test helper):
#   claim    a 1.1 KB PNG whose header claims 30000 x 30000 RGBA
#   onebit   a valid 1-bit 30000 x 30000 PNG (480 KB)
#   rgba     a valid 16000 x 16000 RGBA PNG (4.4 MB)
#
# Usage: hostile_pictures.sh <build folder> [claim|onebit|rgba] [pairs, default 5]
# The build folder needs game/kalvora with game/data, tests/write_huge_png and
# bench/libswap_counter.so (targets kalvora, write_huge_png and swap_counter).
set -euo pipefail
build="$1"
kind="${2:-claim}"
pairs="${3:-5}"
game="$build/game/kalvora"
writer="$build/tests/write_huge_png"
shim="$build/bench/libswap_counter.so"
for f in "$game" "$writer" "$shim"; do
  [ -e "$f" ] || { echo "hostile_pictures: missing $f" >&2; exit 1; }
done
case "$kind" in
  claim) size="30000 30000 claim" ;;
  onebit) size="30000 30000 onebit" ;;
  rgba) size="16000 16000 rgba" ;;
  *) echo "hostile_pictures: unknown kind $kind" >&2; exit 2 ;;
esac

# The end-to-end tests' helpers: a scratch folder removed at exit, and a private Xvfb.
. "$(dirname "$0")/../tests/e2e/lib.sh"
work="$E2E_TMP"
start_xvfb 1920x1080x24
unset PULSE_SERVER
export XDG_RUNTIME_DIR="$work/run" PULSE_CLIENTCONFIG="$work/client.conf"
mkdir -m 700 "$XDG_RUNTIME_DIR"
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"

# Two copies of the game, each finding its own data folder beside it. The folders are real copies,
# links followed, so that the hostile pictures never reach the build's own data.
for copy in good hostile; do
  mkdir -p "$work/$copy"
  cp "$game" "$work/$copy/kalvora"
  cp -rL "$(dirname "$game")/data" "$work/$copy/data"
done
# shellcheck disable=SC2086
"$writer" "$work/huge.png" $size
for icon in "$work"/hostile/data/PNG32pix/*.png; do cp "$work/huge.png" "$icon"; done

# run <copy>: prints "<ms to first frame> <VmHWM in MB>".
run() {
  local counter="$work/$1.swaps" pid first=""
  rm -f "$counter"
  (
    export SWAP_COUNTER_FILE="$counter" SWAP_COUNTER_T0="$(date +%s%N)" LD_PRELOAD="$shim"
    exec "$work/$1/kalvora"
  ) >"$work/$1.log" 2>&1 &
  pid=$!
  for _ in $(seq 1200); do
    [ -s "$counter" ] && first="$(awk '{ print $8 }' "$counter")"
    [ -n "$first" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$first" ] || { echo "hostile_pictures: $1 drew no frame" >&2; kill -9 "$pid" 2>/dev/null; exit 1; }
  sleep 2
  local hwm
  hwm="$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$first $hwm"
}

printf "%-6s %12s %12s %12s %12s\n" pair "good ms" "hostile ms" "good MB" "hostile MB"
for i in $(seq "$pairs"); do
  read -r good_ms good_mb < <(run good)
  read -r bad_ms bad_mb < <(run hostile)
  printf "%-6s %12s %12s %12s %12s\n" "$i" "$good_ms" "$bad_ms" "$good_mb" "$bad_mb"
  echo "$good_ms $bad_ms $good_mb $bad_mb" >>"$work/pairs"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
summary() {   # summary <column good> <column hostile> <label>
  local good bad ratios
  good="$(awk -v c="$1" '{ print $c }' "$work/pairs" | median)"
  bad="$(awk -v c="$2" '{ print $c }' "$work/pairs" | median)"
  ratios="$(awk -v a="$1" -v b="$2" '{ printf "%.3f\n", $b / $a }' "$work/pairs" | sort -n)"
  printf "%-24s median good %s, hostile %s; ratio hostile/good median %s (spread %s..%s)\n" "$3" \
    "$good" "$bad" "$(echo "$ratios" | median)" "$(echo "$ratios" | head -1)" "$(echo "$ratios" | tail -1)"
}
echo "hostile pictures: $kind ($size), $pairs pairs"
summary 1 2 "start-up to first frame"
summary 3 4 "peak RSS (VmHWM)"
grep -h -m 3 'PNG32pix' "$work/hostile.log" | sed 's/^/hostile run logged: /' || true
