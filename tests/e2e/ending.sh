# Helpers for the tests of how the game ends, on top of lib.sh (source that first). The program
# runs under report_end, its parent, which tells an end by a signal from an exit with 128 + n and
# notes the time of the end; set REPORT_END to its path.
#
#   launch_reported LOG [-i SIGNAL]... PROGRAM [ARGS...]
#                        as launch_game, with every signal at its default action (as from a
#                        terminal) except the -i ones, which it starts with ignored (as under
#                        nohup); GAME_PID is the program's own process id
#   await_end SECONDS    waits for its end: E2E_END is "exit N", "signal NAME" or "timeout" (it had
#                        to be killed), END_MS the time of the end as now_ms gives it
#   now_ms               the real-time clock in milliseconds
#   quitting             the program has started its exit: its quit watchdog thread runs
#   freeze PID... / thaw stop processes, as a hung sound server is stopped, and let them go on;
#                        the test's end lets them go on too, before lib.sh's clean-up talks to them
#   exit_warnings        how many lines of the log (GAME_LOG) say the exit's watchdog ended it

REPORTER_PID=
FROZEN=()

now_ms() { date +%s%3N; }

launch_reported() {
    local log=$1 ignored=()
    shift
    while [ "$1" = -i ]; do
        ignored+=(-i "$2")
        shift 2
    done
    local program=$1
    shift
    # launch_game finds the window by the name of what it starts.
    local launcher
    launcher="$E2E_TMP/reported/$(basename "$program")"
    mkdir -p "$(dirname "$launcher")"
    E2E_REPORT="$E2E_TMP/reported/end"
    rm -f "$E2E_REPORT"
    printf '#!/bin/bash\nexec %q %q %s %q "$@"\n' "$REPORT_END" "$E2E_REPORT" "${ignored[*]}" "$program" >"$launcher"
    chmod +x "$launcher"
    launch_game "$log" "$launcher" "$@"
    REPORTER_PID=$GAME_PID
    GAME_PID=$(head -n 1 "$E2E_REPORT")
}

await_end() {
    local timed_out=
    if ! wait_for "$1" process_ended "$GAME_PID"; then
        kill -9 "$GAME_PID" 2>/dev/null || true
        timed_out=1
    fi
    wait "$REPORTER_PID" || fail "report_end failed: $(cat "$E2E_REPORT")"
    REPORTER_PID=
    GAME_PID=
    local how
    how=$(sed -n 2p "$E2E_REPORT")
    E2E_END=${how% *}
    END_MS=${how##* }
    if [ -n "$timed_out" ]; then E2E_END=timeout; fi
}

quitting() { grep -qx 'quit watchdog' /proc/"$GAME_PID"/task/*/comm 2>/dev/null; }

freeze() {
    FROZEN+=("$@")
    kill -STOP "$@"
}

thaw() {
    if [ "${#FROZEN[@]}" -gt 0 ]; then kill -CONT "${FROZEN[@]}" 2>/dev/null || true; fi
    FROZEN=()
}
# lib.sh's clean-up talks to the sound server, so it comes after thaw; it takes the status the
# test ends with from $?.
trap 'e2e_status=$?; set +e; thaw; (exit $e2e_status); e2e_cleanup' EXIT

exit_warnings() { grep -c 'within 0.8 s.*: quitting without waiting$' "$GAME_LOG" || true; }
