# Shared helpers for the end-to-end shell tests. Source it from a bash script:
#   . "$(dirname "$0")/lib.sh"
# It makes a scratch folder ($E2E_TMP) and, on exit, stops everything started here and removes it.
#
#   start_xvfb [WxHxDEPTH]         private X server on a free display; exports DISPLAY
#   start_sound_server             a private sound server with one null sink "spk", the default sink:
#                                  PipeWire (pipewire, wireplumber, pipewire-pulse) where it is the
#                                  machine's sound system, else PulseAudio, as scripts/test-sound-server
#                                  says (KALVORA_TEST_SOUND_SERVER=pipewire|pulseaudio forces one).
#                                  Either speaks PulseAudio's protocol (pactl, parec, the null sinks of
#                                  `pactl load-module module-null-sink`). Exports XDG_RUNTIME_DIR and
#                                  PULSE_SERVER; sets E2E_SOUND_SERVER (pipewire or pulseaudio) and
#                                  E2E_SOUND_PID, the process that serves the protocol, to freeze or
#                                  kill (also in $XDG_RUNTIME_DIR/pulse/pid). A second call replaces
#                                  the first server.
#   start_pulse                    the same (its first name)
#   sound_server_pids              every process of the server, to freeze or kill it whole: the
#                                  game's music may reach PipeWire through its ALSA plug-in
#   start_pipewire, start_pulseaudio   that server, whatever the machine's
#   stop_sound_server              stop the server (also done on exit)
#   record_sink SINK FILE          record what plays on SINK (its monitor) into FILE, float32 stereo
#                                  44.1 kHz WAV, in the background; returns once samples reach FILE,
#                                  the recorder's pid in E2E_RECORDING_PID (stop it with kill -INT).
#                                  The recording stays with SINK when the default output moves, as
#                                  neither server leaves it by itself: PipeWire moves it unless told
#                                  not to reconnect; PulseAudio moves it while the default source is
#                                  the default sink's monitor, so the first recording on a PulseAudio
#                                  makes a null source, "silence", the default source.
#   start_capture FILE / stop_capture   record_sink spk FILE, and stop that recording
#   sink_input APPLICATION         index of the sink input of that application.name ("kalvora" for
#                                  the game's sound effects, "ALSA plug-in [kalvora]" for its music)
#   alsa_sink_input PROGRAM        index of the sink input of a program's ALSA output (its music),
#                                  through ALSA's pulse plug-in or PipeWire's
#   stream_rms INPUT SECONDS       RMS of what one sink input plays in that time
#   louder_than RMS LEVEL          succeeds if RMS > LEVEL
#   streams_playing                two streams play on the server: the game's music and its effects
#   music_heard                    the game's music reaches the sink: its stream is open and past
#                                  the first seconds in which a new stream may stall
#   wait_for SECONDS COMMAND...    retry a command every 0.1 s until it succeeds or time runs out
#   wait_for_line FILE REGEX SECONDS
#   wait_exit PID SECONDS          wait for a child to end; its exit code in $E2E_EXIT_CODE
#                                  ("timeout" if it was still running and had to be killed)
#   find_window NAME               id of the visible window of that title (GLUT titles it by the program)
#   launch_game LOG PROGRAM [ARGS...]  start a program with a window in the background, its standard
#                                  output and error in the file LOG; returns once its window has the
#                                  keyboard. Sets GAME_PID, GAME_WINDOW and GAME_LOG
#   expect_game_exit WHAT [SECONDS]    the launched program ends by itself with code 0 (10 s by default)
#   stop_game                      kill the launched program if it still runs (also done on exit)
#   cpu_ticks PID[/task/TID]       CPU time (user + system) of a process or one of its threads, in clock ticks
#   pixel FILE X Y                 "r,g,b" of one pixel of a picture
#   expect_pixel FILE X Y R G B [TOLERANCE]
#   count_colour FILE X Y W H R G B   pixels of about that colour in the rectangle
#   ignore_gl_driver_leaks         for programs with an OpenGL window run in a sanitizer build
#   fail MESSAGE                   print and exit 1

export LP_NUM_THREADS=2   # llvmpipe starts one thread per core otherwise

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kalvora-e2e-XXXXXX")
E2E_XVFB_PID=
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_SOUND_SERVER=
E2E_SOUND_PID=
E2E_SOUND_PROCESSES=()   # "pid:name" of every process of the sound server
E2E_CAPTURE_PID=
E2E_RECORDING_PID=
GAME_PID=

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_cleanup() {
    local code=$?
    if [ "$code" != 0 ] && [ -s "$E2E_TMP/xvfb.log" ]; then
        echo "Xvfb's log:" >&2
        cat "$E2E_TMP/xvfb.log" >&2
    fi
    stop_game
    stop_capture
    stop_sound_server
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Mesa's software driver leaks its frame buffers at exit and is unloaded before the leak checker
# can name it, so no suppression matches them. Leaks are then left to the unit tests; memory
# errors are still caught.
ignore_gl_driver_leaks() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

wait_for_line() {
    wait_for "$3" grep -Eq "$2" "$1"
}

# The server itself picks the first free display and reports it once it accepts clients.
start_xvfb() {
    local screen=${1:-1920x1080x24} number="$E2E_TMP/display"
    # -noreset: by default the server resets when its last client leaves, and refuses the next
    # program that connects during the reset.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number" 2>"$E2E_TMP/xvfb.log" &
    E2E_XVFB_PID=$!
    wait_for 15 grep -q '^[0-9]' "$number" || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$number")"
}

start_sound_server() {
    local server
    server=$("$E2E_LIB_DIR/../../scripts/test-sound-server") || fail "no sound server chosen"
    "start_$server"
}

start_pulse() { start_sound_server; }

start_pulseaudio() {
    new_sound_runtime_dir
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target=file:"$E2E_TMP/pulse.log" \
        --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-null-sink sink_name=spk rate=44100 channels=2" >/dev/null 2>&1 ||
        fail "PulseAudio did not start: $(cat "$E2E_TMP/pulse.log" 2>/dev/null)"
    wait_for 10 pactl info || fail "PulseAudio does not answer"
    E2E_SOUND_PID=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
    E2E_SOUND_PROCESSES=("$E2E_SOUND_PID:pulseaudio")
    E2E_SOUND_SERVER=pulseaudio
}

# The three run with their own configuration, state and runtime folders, away from the session's
# bus and display. The graph runs at the sinks' 44.1 kHz, as PulseAudio's does: resampled, a
# stream moved while it plays rings past its peak at the cut. WirePlumber is kept from the
# machine's sound cards, cameras and Bluetooth, and from the D-Bus services it cannot reach, which
# would otherwise stop it.
start_pipewire() {
    new_sound_runtime_dir
    local config="$E2E_TMP/pipewire-config" process
    mkdir -p "$config/pipewire/pipewire.conf.d" "$config/wireplumber/main.lua.d" "$config/wireplumber/bluetooth.lua.d"
    echo 'context.properties = { default.clock.rate = 44100 }' >"$config/pipewire/pipewire.conf.d/80-tests.conf"
    printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' \
        'libcamera_monitor.enabled = false' 'default_access.properties["enable-flatpak-portal"] = false' \
        >"$config/wireplumber/main.lua.d/80-tests.lua"
    echo 'bluez_monitor.enabled = false' >"$config/wireplumber/bluetooth.lua.d/80-tests.lua"
    for process in pipewire wireplumber pipewire-pulse; do
        env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u PIPEWIRE_REMOTE -u PIPEWIRE_RUNTIME_DIR \
            XDG_CONFIG_HOME="$config" XDG_STATE_HOME="$E2E_TMP/pipewire-state" \
            "$process" >"$E2E_TMP/$process.log" 2>&1 &
        E2E_SOUND_PROCESSES+=("$!:$process")
        [ "$process" != pipewire ] ||
            wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start: $(cat "$E2E_TMP/pipewire.log")"
    done
    E2E_SOUND_PID=$!
    E2E_SOUND_SERVER=pipewire
    wait_for 10 pactl info || fail "pipewire-pulse does not answer: $(cat "$E2E_TMP/pipewire-pulse.log")"
    pactl load-module module-null-sink sink_name=spk rate=44100 channels=2 >/dev/null ||
        fail "PipeWire made no null sink"
    # The default sink is WirePlumber's to keep: it takes the choice once it runs.
    wait_for 10 default_sink_becomes spk ||
        fail "WirePlumber did not take the default sink: $(cat "$E2E_TMP/wireplumber.log")"
}

sound_server_pids() {
    local entry
    for entry in "${E2E_SOUND_PROCESSES[@]}"; do echo "${entry%%:*}"; done
}

default_sink_becomes() {
    pactl set-default-sink "$1" && [ "$(pactl get-default-sink)" = "$1" ]
}

# Stops the last server and makes a new, empty runtime folder, so that nothing of the last one
# (sockets, the pid file) remains.
new_sound_runtime_dir() {
    stop_sound_server
    export XDG_RUNTIME_DIR="$E2E_TMP/pulse-runtime"
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    rm -rf "$XDG_RUNTIME_DIR"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Every process of the server that still runs under its own name (a pid is not reused for another
# program), thawed in case a test froze it.
stop_sound_server() {
    local entry pid
    for entry in "${E2E_SOUND_PROCESSES[@]}"; do
        pid=${entry%%:*}
        [ "$(ps -o comm= -p "$pid" 2>/dev/null)" = "${entry#*:}" ] || continue
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait_for 5 process_ended "$pid" || kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true   # the daemonised PulseAudio is no child of this shell
    done
    E2E_SOUND_PROCESSES=()
    E2E_SOUND_PID=
    E2E_SOUND_SERVER=
    return 0
}

# A new stream stalls about 2 s unless a low-latency reader is already running: start this first.
# The sink first plays out the long buffer it had without a reader; the first samples reach the
# file once it runs at the reader's latency. PulseAudio has no word for a recording that must not
# move; a default source of its own keeps every recording where it was put, and takes those of a
# sink that goes away (they then record silence).
record_sink() {   # SINK FILE
    if [ "$E2E_SOUND_SERVER" = pulseaudio ] && [ "$(pactl get-default-source)" != silence ]; then
        pactl list short sources | awk '$2 == "silence" { found = 1 } END { exit !found }' ||
            pactl load-module module-null-source source_name=silence >/dev/null || fail "no null source"
        pactl set-default-source silence || fail "the null source does not become the default source"
    fi
    parec -d "$1.monitor" --property=node.dont-reconnect=true --latency-msec=20 --file-format=wav \
        --format=float32le --rate=44100 --channels=2 "$2" 2>>"$E2E_TMP/recordings.log" &
    E2E_RECORDING_PID=$!
    wait_for 15 file_longer_than "$2" 4096 ||
        fail "no samples reached the recording $2 of $1: $(tail -n 3 "$E2E_TMP/recordings.log")"
}

start_capture() {
    record_sink spk "$1"
    E2E_CAPTURE_PID=$E2E_RECORDING_PID
}

file_longer_than() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt "$2" ]; }

stop_capture() {
    if [ -n "$E2E_CAPTURE_PID" ]; then
        kill -INT "$E2E_CAPTURE_PID" 2>/dev/null || true
        wait "$E2E_CAPTURE_PID" 2>/dev/null || true
        E2E_CAPTURE_PID=
    fi
}

sink_input() {
    pactl list sink-inputs | awk -v name="application.name = \"$1\"" '
        /^Sink Input #/ { input = substr($3, 2) }
        index($0, name) { print input; exit }'
}

# The sink input of a program's ALSA output: through ALSA's pulse plug-in, or PipeWire's where
# pipewire-alsa makes it ALSA's default.
alsa_sink_input() { sink_input "ALSA plug-in [$1]"; sink_input "PipeWire ALSA [$1]"; }

stream_rms() {
    local file="$E2E_TMP/stream-$1.wav"
    timeout "$2" parec --monitor-stream="$1" --latency-msec=20 --file-format=wav --format=float32le \
        --rate=44100 --channels=2 "$file" || true
    sox "$file" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
}

louder_than() { awk -v rms="$1" -v level="$2" 'BEGIN { exit !(rms > level) }'; }

streams_playing() { [ "$(pactl list short sink-inputs | wc -l)" -ge 2 ]; }
music_heard() { louder_than "$(stream_rms "$(alsa_sink_input kalvora)" 1)" 0.002; }

# Gone or a zombie: a child that has ended stays visible to kill -0 until it is waited for.
process_ended() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
    [[ $state == Z* ]]
}

# Not in a command substitution: only this shell can wait for its child.
wait_exit() {
    local timed_out=
    if ! wait_for "$2" process_ended "$1"; then
        kill -9 "$1" 2>/dev/null || true
        timed_out=1
    fi
    E2E_EXIT_CODE=0
    wait "$1" || E2E_EXIT_CODE=$?
    if [ -n "$timed_out" ]; then E2E_EXIT_CODE=timeout; fi
}

find_window() {
    timeout 15 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

launch_game() {
    GAME_LOG=$1
    shift
    "$@" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    GAME_WINDOW=$(find_window "$(basename "$1")")
    [ -n "$GAME_WINDOW" ] || fail "no window from $1: $(tail -n 5 "$GAME_LOG")"
    timeout 10 xdotool windowfocus --sync "$GAME_WINDOW" || fail "cannot focus the window of $1"
}

expect_game_exit() {
    wait_exit "$GAME_PID" "${2:-10}"
    GAME_PID=
    [ "$E2E_EXIT_CODE" = 0 ] || fail "$1: exit code $E2E_EXIT_CODE; $(tail -n 5 "$GAME_LOG")"
}

stop_game() {
    if [ -n "$GAME_PID" ]; then
        kill -9 "$GAME_PID" 2>/dev/null || true
        wait "$GAME_PID" 2>/dev/null || true
        GAME_PID=
    fi
}

# The fields after the command name, which may itself hold spaces or parentheses.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

pixel() {
    local file=$1 x=$2 y=$3
    convert "$file" -format "%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]" info:
}

expect_pixel() {
    local file=$1 x=$2 y=$3 tolerance=${7:-3} actual
    local expected=("$4" "$5" "$6")
    actual=$(pixel "$file" "$x" "$y")
    IFS=, read -r -a got <<<"$actual"
    for i in 0 1 2; do
        local difference=$((got[i] - expected[i]))
        [ "${difference#-}" -le "$tolerance" ] ||
            fail "pixel ($x, $y) of $(basename "$file") is ($actual), expected ($4,$5,$6)"
    done
}

count_colour() {
    local file=$1 x=$2 y=$3 w=$4 h=$5 colour="rgb($6,$7,$8)"
    convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -fuzz 1% -fill black +opaque "$colour" \
        -fill white -opaque "$colour" -format "%[fx:round(mean*w*h)]" info: | awk '{ printf "%d\n", $1 }'
}
