#!/bin/bash
# End to end, as a user runs it: a WAV file is played into the stand-alone application's input
# through a private JACK server (dummy back-end) and its output is recorded and checked.
# Usage: e2e_jack.sh <app binary> <qd_wavtool> <qd_jackio> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
WAVTOOL=$(realpath "$2")
JACKIO=$(realpath "$3")
use_work_dir "${4:-}"

start_jack e2e
start_xvfb
private_home
write_jack_settings
start_app
wait_for_jack_ports 30
echo "JACK ports:"; jack_lsp -c | sed 's/^/  /'

# The dummy capture ports stay connected (they deliver zeros and JACK sums inputs):
# rewiring the app's inputs would make JUCE restart its callback and drop audio.
# 6 dB over full scale (the float path carries it), so the limiter and its true-peak guard
# have work to do.
"$WAVTOOL" gen "$WORK/in.wav" 3 $RATE 6
"$JACKIO" "$WORK/in.wav" "$WORK/rec.wav" "$APP_NAME:in_%d" "$APP_NAME:out_%d" 1

# With the default settings the mastered output arrives one JACK period plus the processor's
# reported latency late, and its true peak stays at or below the default ceiling of -1 dBTP.
LATENCY=$("$WAVTOOL" latency $RATE $PERIOD 2> /dev/null | tail -n 1)
echo "processor latency at $RATE Hz: $LATENCY samples"
"$WAVTOOL" truepeak "$WORK/in.wav" "$WORK/rec.wav" $(( PERIOD + LATENCY )) -1

cleanup
check_app_log
echo "e2e: PASS"
