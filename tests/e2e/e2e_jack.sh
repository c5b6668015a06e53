#!/bin/bash
# End to end, as a user runs it: a WAV file is played into the stand-alone application's input
# through a private JACK server (dummy back-end) and its output is recorded and checked.
# Usage: e2e_jack.sh <app binary> <qd_wavtool> <qd_jackio> [work-dir]
set -euo pipefail

APP=$(realpath "$1")
WAVTOOL=$(realpath "$2")
JACKIO=$(realpath "$3")
WORK=${4:-$(mktemp -d)}
rm -rf "$WORK" && mkdir -p "$WORK"
WORK=$(realpath "$WORK")
RATE=48000
PERIOD=256
CLIENT="QUOR DAZURE"

# Everything started here, newest last; stopped by PID on exit, newest first.
PIDS=()
cleanup() {
    local i
    for (( i=${#PIDS[@]}-1; i>=0; i-- )); do
        kill -INT "${PIDS[i]}" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "${PIDS[i]}" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "${PIDS[i]}" 2>/dev/null || true
        wait "${PIDS[i]}" 2>/dev/null || true
    done
    PIDS=()
}
trap cleanup EXIT

wait_for() { # seconds command...
    local t=$(( $1 * 10 )); shift
    until "$@" > /dev/null 2>&1; do
        t=$(( t - 1 )); if (( t <= 0 )); then echo "timed out waiting for: $*" >&2; return 1; fi
        sleep 0.1
    done
}

export JACK_DEFAULT_SERVER="qd-e2e-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime --sync --name "$JACK_DEFAULT_SERVER" -d dummy -r $RATE -p $PERIOD -C 2 -P 2 \
    > "$WORK/jackd.log" 2>&1 &
PIDS+=($!)
wait_for 10 jack_lsp

exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
wait_for 10 test -s "$WORK/display"
export DISPLAY=":$(head -n1 "$WORK/display")"

# The wrapper's settings file picks JACK and unmutes the input; HOME is private to this run.
export HOME="$WORK/home"
mkdir -p "$HOME/.config"
cat > "$HOME/.config/$CLIENT.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioInputDeviceName="system" audioOutputDeviceName="system"
                 audioDeviceRate="$RATE" audioDeviceBufferSize="$PERIOD"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
"$APP" > "$WORK/app.log" 2>&1 &
PIDS+=($!)
wait_for 30 bash -c "jack_lsp | grep -qx '$CLIENT:out_2'"
echo "JACK ports:"; jack_lsp -c | sed 's/^/  /'

# The dummy capture ports stay connected (they deliver zeros and JACK sums inputs):
# rewiring the app's inputs would make JUCE restart its callback and drop audio.
# 6 dB over full scale (the float path carries it), so the limiter and its true-peak guard
# have work to do.
"$WAVTOOL" gen "$WORK/in.wav" 3 $RATE 6
"$JACKIO" "$WORK/in.wav" "$WORK/rec.wav" "$CLIENT:in_%d" "$CLIENT:out_%d" 1

# With the default settings the mastered output arrives one JACK period plus the processor's
# reported latency late, and its true peak stays at or below the default ceiling of -1 dBTP.
LATENCY=$("$WAVTOOL" latency $RATE $PERIOD 2> /dev/null | tail -n 1)
echo "processor latency at $RATE Hz: $LATENCY samples"
"$WAVTOOL" truepeak "$WORK/in.wav" "$WORK/rec.wav" $(( PERIOD + LATENCY )) -1

cleanup
if grep -E "JUCE Assertion failure|Leaked objects detected" "$WORK/app.log"; then
    echo "FAIL: the application reported the lines above" >&2
    exit 1
fi
echo "e2e: PASS"
