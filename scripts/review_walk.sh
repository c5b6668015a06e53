#!/bin/bash
# A look at every page and panel of the running application: it plays a programme with quiet and
# loud sections through a private JACK server into the stand-alone application under its own
# virtual X server (private HOME), clicks through the pages, panels and menus with the real
# pointer (xdotool) and saves a screenshot of the window at each stop, to be looked at.
#
#   scripts/review_walk.sh <app> <qd_jackio> <skin 0|1> <scale 0.7..1.75> <out-dir>
#
# A Release build answers input at once; a Debug build on a loaded machine may lose clicks.
set -uo pipefail

[[ $# -eq 5 ]] || { sed -n 2,10p "$0" >&2; exit 2; }
APP=$(realpath "$1")
JACKIO=$(realpath "$2")
SKIN=$3
SCALE=$4
mkdir -p "$5"
OUT=$(realpath "$5")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/qd-walk-XXXXXX)

source "$HERE/../tests/e2e/lib.sh"
need_tools jackd jack_lsp Xvfb xdotool xprop import python3
use_work_dir "$WORK"
start_jack walk
start_xvfb 1920x1280x24
# The wrapper: JACK, input not muted, the window at a known place. The editor: skin, scale and
# the dam scene shown.
private_home
write_jack_settings windowX=10 windowY=10
write_properties "$EDITOR_SETTINGS" skin="$SKIN" scale="$SCALE" masterDisplay=1

# Two and a half minutes of shaped noise: quiet and loud sections, so meters, spectrum and
# loudness move the whole time.
python3 "$HERE/../tests/e2e/programme_wav.py" "$WORK/programme.wav" 48000 3:-40 8:-20 8:-3 6:-30 8:-6 \
    8:-12 8:-2 8:-18 8:-4 8:-9 8:-3 8:-15 8:-2 8:-24 8:-5 8:-3 8:-12 8:-2 8:-6 8:-4 > /dev/null

start_app
wait_for_jack_ports 30 || fail "no audio ports"
wait_for_window 30
sleep 2
eval "$(xdotool getwindowgeometry --shell "$WIN")"
EW=$(python3 -c "print(round(1000 * $SCALE))")
EH=$(python3 -c "print(round(640 * $SCALE))")
BORDER=$(( (WIDTH - EW) / 2 ))
EDX=$(( X + BORDER ))
EDY=$(( Y + HEIGHT - BORDER - EH ))
echo "window $WIDTH x $HEIGHT at $X,$Y; editor $EW x $EH at $EDX,$EDY"

at() { python3 -c "print(round($EDX + $1 * $SCALE), round($EDY + $2 * $SCALE))"; } # design units
window_shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/$1.png" 2> /dev/null; echo "$1"; }
# mousemove without --sync: it waits for a motion event, and a move to where the pointer already
# is never makes one.
click() { xdotool mousemove $(at "$1" "$2"); sleep 0.2; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep "${3:-0.8}"; }
rclick() { xdotool mousemove $(at "$1" "$2"); sleep 0.2; xdotool mousedown 3; sleep 0.15; xdotool mouseup 3; sleep 0.8; }
hover() { xdotool mousemove $(at "$1" "$2"); sleep "${3:-1.5}"; }
esc() { xdotool key Escape; sleep 0.6; }

"$JACKIO" "$WORK/programme.wav" "$WORK/rec.wav" "$APP_NAME:in_%d" "$APP_NAME:out_%d" 1 > "$WORK/jackio.log" 2>&1 &
track $!

# Header keys in design units: the title is wider in SPACE, so the keys right of it move.
if [[ $SKIN != 0 ]]; then
    PRESET=425; HISTORY=651; RESET=675; PAD=699; MIDI=723; VIEW=750
else
    PRESET=386; HISTORY=612; RESET=636; PAD=660; MIDI=684; VIEW=711
fi
sleep 6
window_shot 01-dazure-scene
hover 450 180 2; window_shot 02-dazure-scene-hover
click 554 126 1.5; window_shot 03-dazure-spectrum
click $PAD 29 1.5; window_shot 04-pad
click 235 491; window_shot 05-pad-corners
click 235 491; click $PAD 29
click $RESET 29 1.5; window_shot 06-reset-panel
click $RESET 29
rclick 65 438; window_shot 07-midi-learn-menu; esc
click 874 30 1; window_shot 08-detail
click 942 30 1; window_shot 09-assist
click 88 167 1; sleep 12; window_shot 10-assist-listening
click 196 167 2.5; window_shot 11-assist-applied
click $HISTORY 29 1.5; window_shot 12-history
click $HISTORY 29
click $PRESET 29; window_shot 13-preset-menu; esc
click $VIEW 29; window_shot 14-view-menu; esc
click $MIDI 29; window_shot 15-midi-menu; esc
click 806 30 5; window_shot 16-dazure-later
click 60 28 2; window_shot 17-credits; sleep 5; window_shot 18-credits-later; esc
check_app_log
echo "screenshots in $OUT"
