#!/usr/bin/env bash
# Compares the pictures two builds draw: each staged scene (title, level 11 in play with debris,
# level done, game over, won) at several frame numbers, the whole back buffer read just before
# the swap by the swap shim. The scenes use a fixed seed, so a build draws the same frame the
# same way on every run, and a change to the drawing code that should not show must give 0
# differing bytes. Frame 0 is drawn before the switch to full screen, at the window's first size.
#
# Usage: compare_frames.sh BUILD_A BUILD_B [FOLDER]
#   BUILD_A, BUILD_B: build folders holding game/game_staged and bench/libswap_counter.so
#   (targets game_staged and swap_counter). FOLDER keeps the pictures (PPM); by default they are
#   removed at the end. Prints one line a frame and exits 1 if any picture differs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_a=$(realpath "$1") build_b=$(realpath "$2")
. "$root/tests/e2e/lib.sh"
keep="${3:-}"
pictures="${keep:-$E2E_TMP/pictures}"
mkdir -p "$pictures"

# Scene:frame[:seed] (seed 1 by default). The text screens change line on multiples of 60, so
# each screen is caught on a blank line and on one or two lines of text; seeds 2, 3 and 7 put
# essences, with their pictures, in view beside planets and the black hole, and seed 4 two
# essences that overlap each other.
frames=(title:0 title:75 title:200 title:40:2 title:40:7 title:100:7 title:130:3 title:25:4
        play11:0 play11:3 play11:40 play11:100 play11:250
        leveldone:1 leveldone:70 leveldone:190 gameover:70 gameover:130 won:70 won:190)

for build in "$build_a" "$build_b"; do
    for f in game/game_staged bench/libswap_counter.so; do
        [ -e "$build/$f" ] || fail "missing $build/$f (build the targets game_staged and swap_counter)"
    done
done

# No sound server reachable and none spawned: the pictures do not depend on the music.
export XDG_RUNTIME_DIR="$E2E_TMP/run" PULSE_CLIENTCONFIG="$E2E_TMP/client.conf"
unset PULSE_SERVER
mkdir -m 700 "$XDG_RUNTIME_DIR"
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"

# The shim's counter file is all zero bytes until the first swap.
swaps() {
    local n
    n=$(awk '{ print $2 }' "$1" 2>/dev/null || true)
    echo "${n:-0}"
}

# dump BUILD SCENE FRAME SEED FILE: runs the staged scene until that frame has been swapped.
dump() {
    local build=$1 scene=$2 frame=$3 seed=$4 file=$5 counter="$E2E_TMP/counter" pid
    rm -f "$file" "$counter"
    SWAP_COUNTER_FILE="$counter" SWAP_DUMP_FRAME="$frame" SWAP_DUMP_FILE="$file" \
        LD_PRELOAD="$build/bench/libswap_counter.so" "$build/game/game_staged" "$scene" "$seed" \
        >"$E2E_TMP/game.log" 2>&1 &
    pid=$!
    local deadline=$((SECONDS + 60))
    until [ "$(swaps "$counter")" -gt "$frame" ]; do
        process_ended "$pid" && fail "$scene ended before frame $frame: $(cat "$E2E_TMP/game.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "$scene did not reach frame $frame"
        sleep 0.05
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait_exit "$pid" 10
    [ -s "$file" ] || fail "no picture of $scene frame $frame"
}

start_xvfb 1920x1080x24
differing_frames=0
for entry in "${frames[@]}"; do
    IFS=: read -r scene frame seed <<<"$entry"
    seed=${seed:-1}
    a="$pictures/$scene-$frame-$seed-a.ppm" b="$pictures/$scene-$frame-$seed-b.ppm"
    dump "$build_a" "$scene" "$frame" "$seed" "$a"
    dump "$build_b" "$scene" "$frame" "$seed" "$b"
    differing=$(cmp -l "$a" "$b" 2>/dev/null | wc -l || true)
    [ "$(stat -c %s "$a")" = "$(stat -c %s "$b")" ] || differing="size $(stat -c %s "$a") / $(stat -c %s "$b"):"
    printf '%-10s frame %4s seed %s  %s differing bytes\n' "$scene" "$frame" "$seed" "$differing"
    [ "$differing" = 0 ] || differing_frames=$((differing_frames + 1))
done
echo "compare_frames: ${#frames[@]} frames, $differing_frames with differences"
[ "$differing_frames" = 0 ]
