#!/bin/bash
# A look at every page and panel of the running application: it plays a programme with quiet and
# loud sections through a private JACK server into the stand-alone application under its own
# virtual X server (private HOME), clicks through the pages, panels and menus with the real
# pointer (xdotool) and saves a screenshot of the window at each stop, to be looked at.
#
#   scripts/review_walk.sh <app> <qd_jackio> <skin 0|1> <scale 0.7..1.75> <out-dir>
#
# A Release build answers input at once; a Debug build on a loaded machine may lose clicks.
# The JACK server keeps one fixed name: a server killed before it could unregister leaves an
# entry in the machine-wide registry (eight at most), and the next start under the same name
# takes that entry back instead of filling another.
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
CLIENT="QUOR DAZURE"

for tool in jackd jack_lsp Xvfb xdotool xprop import python3; do
    command -v $tool > /dev/null || { echo "$tool is missing" >&2; exit 2; }
done

# Everything started here, newest last; stopped by PID on exit, newest first. The JACK server
# gets time to unregister before it is killed.
PIDS=()
cleanup() {
    local i
    for (( i=${#PIDS[@]}-1; i>=0; i-- )); do
        kill -INT "${PIDS[i]}" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "${PIDS[i]}" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "${PIDS[i]}" 2>/dev/null || true
        wait "${PIDS[i]}" 2>/dev/null || true
    done
    PIDS=()
    rm -rf "$WORK"
}
trap cleanup EXIT
wait_for() { # seconds command...
    local t=$(( $1 * 10 )); shift
    until "$@" > /dev/null 2>&1; do
        t=$(( t - 1 )); (( t <= 0 )) && return 1
        sleep 0.1
    done
}

export JACK_DEFAULT_SERVER="qd-walk"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime --sync --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 \
    > "$WORK/jackd.log" 2>&1 &
PIDS+=($!)
wait_for 40 jack_lsp || { echo "the JACK server did not start:" >&2; cat "$WORK/jackd.log" >&2; exit 1; }

exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 1920x1280x24 -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
wait_for 10 test -s "$WORK/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"
# No window manager: create the atoms the framework uses unguarded when it makes a window.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE; do
    xprop -root -format QD_ATOM 32a -set QD_ATOM "$atom"
done
xprop -root -remove QD_ATOM

# The wrapper: JACK, input not muted, the window at a known place. The editor: skin, scale and
# the dam scene shown.
export HOME="$WORK/home"
mkdir -p "$HOME/.config/Vantrel"
cat > "$HOME/.config/$CLIENT.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioInputDeviceName="system" audioOutputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="windowX" val="10"/>
  <VALUE name="windowY" val="10"/>
</PROPERTIES>
XML
cat > "$HOME/.config/Vantrel/$CLIENT.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="skin" val="$SKIN"/>
  <VALUE name="scale" val="$SCALE"/>
  <VALUE name="masterDisplay" val="1"/>
</PROPERTIES>
XML

# Two and a half minutes of shaped noise: quiet and loud sections, so meters, spectrum and
# loudness move the whole time.
python3 "$HERE/../tests/e2e/programme_wav.py" "$WORK/programme.wav" 48000 3:-40 8:-20 8:-3 6:-30 8:-6 \
    8:-12 8:-2 8:-18 8:-4 8:-9 8:-3 8:-15 8:-2 8:-24 8:-5 8:-3 8:-12 8:-2 8:-6 8:-4 > /dev/null

"$APP" > "$WORK/app.log" 2>&1 &
PIDS+=($!)
wait_for 30 bash -c "jack_lsp | grep -qx '$CLIENT:out_2'" || { echo "no audio ports" >&2; exit 1; }
wait_for 30 xdotool search --onlyvisible --name "^$CLIENT\$" || { echo "no window" >&2; exit 1; }
WID=$(xdotool search --onlyvisible --name "^$CLIENT\$" | head -n1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$WID")"
EW=$(python3 -c "print(round(1000 * $SCALE))")
EH=$(python3 -c "print(round(640 * $SCALE))")
BORDER=$(( (WIDTH - EW) / 2 ))
EDX=$(( X + BORDER ))
EDY=$(( Y + HEIGHT - BORDER - EH ))
echo "window $WIDTH x $HEIGHT at $X,$Y; editor $EW x $EH at $EDX,$EDY"

at() { python3 -c "print(round($EDX + $1 * $SCALE), round($EDY + $2 * $SCALE))"; } # design units
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/$1.png" 2> /dev/null; echo "$1"; }
# mousemove without --sync: it waits for a motion event, and a move to where the pointer already
# is never makes one.
click() { xdotool mousemove $(at "$1" "$2"); sleep 0.2; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep "${3:-0.8}"; }
rclick() { xdotool mousemove $(at "$1" "$2"); sleep 0.2; xdotool mousedown 3; sleep 0.15; xdotool mouseup 3; sleep 0.8; }
hover() { xdotool mousemove $(at "$1" "$2"); sleep "${3:-1.5}"; }
esc() { xdotool key Escape; sleep 0.6; }

"$JACKIO" "$WORK/programme.wav" "$WORK/rec.wav" "$CLIENT:in_%d" "$CLIENT:out_%d" 1 > "$WORK/jackio.log" 2>&1 &
PIDS+=($!)

# Header keys in design units: the title is wider in SPACE, so the keys right of it move.
if [[ $SKIN != 0 ]]; then
    PRESET=425; HISTORY=651; RESET=675; PAD=699; MIDI=723; VIEW=750
else
    PRESET=386; HISTORY=612; RESET=636; PAD=660; MIDI=684; VIEW=711
fi
sleep 6
shot 01-dazure-scene
hover 450 180 2; shot 02-dazure-scene-hover
click 554 126 1.5; shot 03-dazure-spectrum
click $PAD 29 1.5; shot 04-pad
click 235 491; shot 05-pad-corners
click 235 491; click $PAD 29
click $RESET 29 1.5; shot 06-reset-panel
click $RESET 29
rclick 65 438; shot 07-midi-learn-menu; esc
click 874 30 1; shot 08-detail
click 942 30 1; shot 09-assist
click 88 167 1; sleep 12; shot 10-assist-listening
click 196 167 2.5; shot 11-assist-applied
click $HISTORY 29 1.5; shot 12-history
click $HISTORY 29
click $PRESET 29; shot 13-preset-menu; esc
click $VIEW 29; shot 14-view-menu; esc
click $MIDI 29; shot 15-midi-menu; esc
click 806 30 5; shot 16-dazure-later
click 60 28 2; shot 17-credits; sleep 5; shot 18-credits-later; esc
if grep -E "JUCE Assertion failure|Leaked objects detected" "$WORK/app.log"; then
    echo "the application reported the lines above" >&2
    exit 1
fi
echo "screenshots in $OUT"
