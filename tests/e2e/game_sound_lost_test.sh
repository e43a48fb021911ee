#!/usr/bin/env bash
# The sound server dies under the running game, once by SIGKILL and once by SIGTERM: the game says
# in one error line that the music stopped and why, plays on silently at about the CPU cost it had
# with music, and still quits at once with code 0 on Escape.
# Usage: game_sound_lost_test.sh KALVORA
# Prints, per signal, the game's CPU use (% of one core, median of five 2 s windows) before and after
# the loss.
set -euo pipefail
game=$1
. "$(dirname "$0")/lib.sh"

# The game's CPU use over 10 s, as a percentage of one core: the median of five 2 s windows. On a
# shared machine the game's use drifts by 15 % from one window to the next, so one 10 s total
# could differ by that much between two phases that cost the same.
cpu_percent() {
    local window before after
    for window in 1 2 3 4 5; do
        before=$(cpu_ticks "$GAME_PID")
        sleep 2
        after=$(cpu_ticks "$GAME_PID")
        awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f\n", 100 * t / hz / 2 }'
    done | sort -n | sed -n 3p
}

start_xvfb 1920x1080x24
for signal in KILL TERM; do
    [ -z "${XDG_RUNTIME_DIR:-}" ] || rm -rf "$XDG_RUNTIME_DIR"   # the last server's, killed
    start_pulse
    server=$(sound_server_pids)
    launch_game "$E2E_TMP/game.log" "$game"
    wait_for 20 streams_playing || fail "$signal: the game's sound never reached the server"
    wait_for 30 music_heard || fail "$signal: the music was never heard on the sink"
    with_music=$(cpu_percent)

    kill -"$signal" $server
    for pid in $server; do
        wait_for 10 process_ended "$pid" || fail "$signal: the sound server did not end"
    done
    wait_for 10 grep -qF '[ error ]' "$GAME_LOG" || fail "$signal: nothing said when the server died: $(cat "$GAME_LOG")"
    silent=$(cpu_percent)
    echo "SIG$signal: game CPU ${with_music}% of a core with music, ${silent}% after the server died"
    sed 's/^/    game: /' "$GAME_LOG"

    errors=$(grep -c '\[ error \]' "$GAME_LOG" || true)
    [ "$errors" = 1 ] || fail "$signal: $errors error lines, expected one: $(cat "$GAME_LOG")"
    grep '\[ error \]' "$GAME_LOG" | grep -q 'music stopped' ||
        fail "$signal: the error line does not say the music stopped: $(grep '\[ error \]' "$GAME_LOG")"
    awk -v a="$silent" -v b="$with_music" 'BEGIN { exit !(a <= b * 1.1 + 1) }' ||
        fail "$signal: the game costs ${silent}% of a core without its server, ${with_music}% with it"

    kill -0 "$GAME_PID" 2>/dev/null || fail "$signal: the game ended with its sound server"
    started=$(date +%s%N)
    xdotool key Escape
    expect_game_exit "$signal: Escape" 3
    if grep -F 'quitting without waiting' "$GAME_LOG"; then fail "$signal: the exit's watchdog had to end the game"; fi
    echo "SIG$signal: Escape to exit $(( ($(date +%s%N) - started) / 1000000 )) ms"
done
