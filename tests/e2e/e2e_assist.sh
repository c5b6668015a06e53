#!/bin/bash
# End to end on the ASSIST page, as a user does it: the application plays a song through a
# private JACK server, the user opens ASSIST, clicks LISTEN, waits, clicks APPLY with the mouse
# and keeps playing. The recorded output must then sit within 0.5 LU of the genre's target
# (measured by libebur128, not by the processor's own meter) with its true peak at or below
# the ceiling.
# Usage: e2e_assist.sh <app binary> <qd_wavtool> <qd_jackio> [work-dir]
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
SONG_SECONDS=96   # 8-second sections: listening, up to four loudness passes, then 32 s measured
MEASURED=32
SOURCE_LUFS=-24   # well below the target, so the passes have work to do
GENRE=0           # the genre the application starts with

for tool in jackd jack_lsp Xvfb xdotool xprop; do
    command -v $tool > /dev/null || { echo "$tool is missing" >&2; exit 1; }
done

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

"$WAVTOOL" song "$WORK/song.wav" $SONG_SECONDS $RATE $SOURCE_LUFS
read -r TARGET CEILING < <("$WAVTOOL" genre $GENRE | tail -n 1)
echo "genre $GENRE: target $TARGET LUFS, ceiling $CEILING dBTP"

export JACK_DEFAULT_SERVER="qd-assist-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime --sync --name "$JACK_DEFAULT_SERVER" -d dummy -r $RATE -p $PERIOD -C 2 -P 2 \
    > "$WORK/jackd.log" 2>&1 &
PIDS+=($!)
wait_for 10 jack_lsp

exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
wait_for 10 test -s "$WORK/display"
export DISPLAY=":$(head -n1 "$WORK/display")"
# No window manager: name its atoms once so the framework finds them when it makes a window.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE; do
    xprop -root -format QD_ATOM 32a -set QD_ATOM "$atom"
done
xprop -root -remove QD_ATOM

# The wrapper's settings pick JACK and unmute the input; HOME is private to this run.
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
wait_for 20 xdotool search --onlyvisible --name "^$CLIENT\$"

# The editor (1000 x 640 at scale 1) fills the bottom of the window, centred across it.
WINDOW=$(xdotool search --onlyvisible --name "^$CLIENT\$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
EDITOR_X=$(( X + (WIDTH - 1000) / 2 ))
EDITOR_Y=$(( Y + HEIGHT - 640 - (WIDTH - 1000) / 2 ))
echo "window $WIDTH x $HEIGHT at $X,$Y; editor at $EDITOR_X,$EDITOR_Y"
click() { # x y in editor units, what
    xdotool mousemove $(( EDITOR_X + $1 )) $(( EDITOR_Y + $2 ))
    sleep 0.3
    xdotool click 1
    echo "clicked $3"
    sleep 0.5
}
shot() {
    if command -v import > /dev/null; then import -window root "$WORK/$1.png" 2> /dev/null || true; fi
}

click 942 30 "ASSIST tab"
# The page sits at 24,64; LISTEN at 14,90 and APPLY at 122,90 in it, both 100 x 26.
"$JACKIO" "$WORK/song.wav" "$WORK/rec.wav" "$CLIENT:in_%d" "$CLIENT:out_%d" 1 > "$WORK/jackio.log" 2>&1 &
JACKIO_PID=$!
PIDS+=($JACKIO_PID)
sleep 1
click 88 167 "LISTEN"
sleep 12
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

# The last whole sections of the song, once the loudness passes are done.
"$WAVTOOL" loudness "$WORK/rec.wav" $(( SONG_SECONDS - MEASURED )) $SONG_SECONDS "$TARGET" 0.5 "$CEILING"

cleanup
if grep -E "JUCE Assertion failure|Leaked objects detected" "$WORK/app.log"; then
    echo "FAIL: the application reported the lines above" >&2
    exit 1
fi
echo "e2e assist: PASS"
