#!/bin/bash
# End to end on the ASSIST page, as a user does it: the application plays a song through a
# private JACK server, the user opens ASSIST, clicks LISTEN, waits, clicks APPLY with the mouse
# and keeps playing. The recorded output must then sit within 0.3 LU of the genre's target
# (measured by libebur128, not by the processor's own meter) with its true peak at or below
# the ceiling.
# Usage: e2e_assist.sh <app binary> <qd_wavtool> <qd_jackio> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
WAVTOOL=$(realpath "$2")
JACKIO=$(realpath "$3")
use_work_dir "${4:-}"
# The song (32 s: quiet intro, verse, chorus, breakdown) plays six times in a row. LISTEN hears
# it whole, as a user plays the whole song; the passes then fine-tune while it plays on and
# measure it whole before they claim the target, and its last play is measured.
SONG_SECONDS=192
LISTEN_SECONDS=33
MEASURED=32
SOURCE_LUFS=-24   # well below the target, so the passes have work to do
GENRE=0           # the genre the application starts with

need_tools jackd jack_lsp Xvfb xdotool xprop

"$WAVTOOL" song "$WORK/song.wav" $SONG_SECONDS $RATE $SOURCE_LUFS
read -r TARGET CEILING < <("$WAVTOOL" genre $GENRE | tail -n 1)
echo "genre $GENRE: target $TARGET LUFS, ceiling $CEILING dBTP"

start_jack assist
start_xvfb
private_home
write_jack_settings
start_app
wait_for_jack_ports 30
wait_for_window 20
locate_editor

click() { # x y in editor units, what
    xdotool mousemove $(( EX + $1 )) $(( EY + $2 ))
    sleep 0.3
    xdotool click 1
    echo "clicked $3"
    sleep 0.5
}

click 942 30 "ASSIST tab"
# The page sits at 24,64; LISTEN at 14,90 and APPLY at 122,90 in it, both 100 x 26.
"$JACKIO" "$WORK/song.wav" "$WORK/rec.wav" "$APP_NAME:in_%d" "$APP_NAME:out_%d" 1 > "$WORK/jackio.log" 2>&1 &
JACKIO_PID=$!
track $JACKIO_PID
sleep 1
click 88 167 "LISTEN"
sleep $LISTEN_SECONDS
shot listening
# APPLY takes once 10 s are analysed, which a loaded machine may reach late; until then a click
# only reports what is missing. Once it took, listening is over and the button is disabled, so
# the later clicks do nothing.
for _ in $(seq 10); do
    click 196 167 "APPLY"
    sleep 1.5
done
shot applied
wait "$JACKIO_PID"
shot finished
cat "$WORK/jackio.log"

# The song's last whole play, once the loudness passes are done.
"$WAVTOOL" loudness "$WORK/rec.wav" $(( SONG_SECONDS - MEASURED )) $SONG_SECONDS "$TARGET" 0.3 "$CEILING"

cleanup
check_app_log
echo "e2e assist: PASS"
