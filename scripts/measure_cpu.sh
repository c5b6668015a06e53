#!/bin/bash
# The application's CPU share in real use: it runs under a private Xvfb and a private JACK server
# (dummy back-end), a programme of quiet and loud passages is played through it, and the whole
# process's CPU time (user + system, /proc/<pid>/stat) is read over a window on each view:
#   DAZURE with the dam scene, DAZURE with the spectrum, DETAIL, ASSIST, the pad panel open with
#   DRIVE on; then, once the programme has ended (JACK still running, the input silent), each
#   page again.
# The X server's share is printed beside it (Xvfb draws in software, so it is not a real
# display's cost), the player's (see player_ns) and the load average of the machine at the time.
# A measurement, not a test: it fails only when the application cannot be driven.
# With PERF=1 in the environment, perf samples the application in each window too
# ($WORK/perf-<window>.data); sampling adds a little to the figures.
# Usage: measure_cpu.sh <app binary> <qd_jackio> [work-dir] [seconds per window] [skin 0 quor | 1 space]
# The application is the Release build: build/rel/QuorDazure_artefacts/Release/Standalone/QUOR DAZURE
set -euo pipefail
HERE=$(dirname "$(realpath "$0")")
E2E="$HERE/../tests/e2e"
source "$E2E/lib.sh"

APP=$(realpath "$1")
JACKIO=$(realpath "$2")
use_work_dir "${3:-}"
SECONDS_PER_WINDOW=${4:-30}
SKIN=${5:-1}

need_tools jackd jack_lsp Xvfb xdotool xprop python3

start_jack cpu
start_xvfb
private_home
write_jack_settings
write_properties "$EDITOR_SETTINGS" scale=1.0 skin="$SKIN"

# Every window of the programme plays over quiet and loud passages, as music does; it lasts
# past the five windows with audio and the clicks between them.
sections=()
for _ in $(seq $(( (5 * SECONDS_PER_WINDOW + 70) / 16 + 1 ))); do
    sections+=(4:-30 4:-12 4:-3 4:2)
done
python3 "$E2E/programme_wav.py" "$WORK/programme.wav" "$RATE" "${sections[@]}" > /dev/null

start_app
wait_for_window 30
wait_for_jack_ports 30
sleep 2
locate_editor
"$JACKIO" "$WORK/programme.wav" "$WORK/rec.wav" "$APP_NAME:in_%d" "$APP_NAME:out_%d" 0 \
    > "$WORK/jackio.log" 2>&1 &
JACKIO_PID=$!
track $JACKIO_PID

click() { xdotool mousemove $(( EX + $1 )) $(( EY + $2 )) click 1; sleep 0.4; }
park() { xdotool mousemove $(( EX + 500 )) $(( EY + 634 )); } # the editor's bottom margin

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Every thread's time on a CPU so far, in ns, exact (the scheduler's own count; the ticks above
# are sampled).
run_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
# Every thread's context switches so far: each is a wake-up, which costs more than the work of
# many callbacks on a virtual machine.
switches() { cat /proc/"$1"/task/*/status 2> /dev/null | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
# The player's time: a JACK client that only copies the programme in and out, woken each period
# as the application is; what any client costs on this machine, a floor to read the figures by.
# 0 once the player has left.
player_ns() { if kill -0 "$JACKIO_PID" 2> /dev/null; then run_ns "$JACKIO_PID"; else echo 0; fi; }
# The message thread's time alone (its id is the process's): the editor's own work, without the
# audio and the framework's timer threads.
main_ns() { awk '{ print $1 }' "/proc/$APP_PID/task/$APP_PID/schedstat"; }
CLK_TCK=$(getconf CLK_TCK)
# measure <label>: after two seconds to settle, the CPU share over the window, in % of one core.
measure() {
    park
    sleep 2
    kill -0 "$APP_PID" 2> /dev/null || fail "the application has stopped"
    local a0 x0 a1 x1 t0 t1 s0 s1 r0 r1 p0 p1 m0 m1
    a0=$(cpu_ticks "$APP_PID"); x0=$(cpu_ticks "$XVFB_PID"); s0=$(switches "$APP_PID"); r0=$(run_ns "$APP_PID")
    p0=$(player_ns); m0=$(main_ns)
    t0=$(date +%s.%N)
    if [[ -n "${PERF:-}" ]]; then
        perf record -q -g -F 499 -p "$APP_PID" -o "$WORK/perf-${1//[^A-Za-z]/_}.data" \
            -- sleep "$SECONDS_PER_WINDOW" > /dev/null 2>&1 || true
    else
        sleep "$SECONDS_PER_WINDOW"
    fi
    a1=$(cpu_ticks "$APP_PID"); x1=$(cpu_ticks "$XVFB_PID"); s1=$(switches "$APP_PID"); r1=$(run_ns "$APP_PID")
    p1=$(player_ns); m1=$(main_ns)
    t1=$(date +%s.%N)
    awk -v l="$1" -v a=$(( a1 - a0 )) -v x=$(( x1 - x0 )) -v hz="$CLK_TCK" -v t0="$t0" -v t1="$t1" -v s=$(( s1 - s0 )) -v r=$(( r1 - r0 )) -v p=$(( p1 - p0 )) -v m=$(( m1 - m0 )) \
        -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
        'BEGIN { printf "%-34s app %5.1f %% (exact %5.2f %%, message thread %5.2f %%)   Xvfb %5.1f %%   player %5.2f %%   switches %5.0f /s   load %s\n", l, 100 * a / hz / (t1 - t0), r / 1e7 / (t1 - t0), m / 1e7 / (t1 - t0), 100 * x / hz / (t1 - t0), p / 1e7 / (t1 - t0), s / (t1 - t0), load }' |
        tee -a "$WORK/cpu.txt"
}

# The PAD key stands right of the title, which is narrower in QUOR.
PAD_KEY=699
[[ $SKIN == 0 ]] && PAD_KEY=660

pages() { # suffix
    click 806 30                  # DAZURE
    click 618 126                 # the display key's right half: the scene
    measure "DAZURE, scene$1"
    click 554 126                 # its left half: the spectrum
    measure "DAZURE, spectrum$1"
    click 618 126
    click 874 30                  # DETAIL
    measure "DETAIL$1"
    click 942 30                  # ASSIST
    measure "ASSIST$1"
}

echo "CPU of the whole application over ${SECONDS_PER_WINDOW} s windows, in % of one core (skin $SKIN)" |
    tee "$WORK/cpu.txt"
pages ", playing"
click 806 30                      # DAZURE, then the PAD key: the panel opens below the scene
click $PAD_KEY 29
click 774 373                     # DRIVE
measure "pad panel, DRIVE on, playing"
click 774 373                     # DRIVE off
click $PAD_KEY 29                 # the panel closed

# The rest in silence: the player leaves, JACK keeps running and the input is silent.
kill -0 "$JACKIO_PID" 2> /dev/null || fail "the programme ended before the last window: $(cat "$WORK/jackio.log")"
stop_pid "$JACKIO_PID"
pages ", no audio"

cleanup
echo "results: $WORK/cpu.txt"
