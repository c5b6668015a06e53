#!/bin/bash
# On screen, as a user works: the stand-alone application runs on a private JACK server under
# its own virtual X server with a private HOME, and is driven with real pointer input (xdotool).
#  - A drag on the DAZURE page's EQ LOW knob raises "lowGain"; closing the window makes the
#    wrapper save the plug-in state, which must carry the new value.
#  - The display key switches between spectrum and dam scene; each choice is stored at once as
#    "masterDisplay" in the editor's settings file.
# Usage: e2e_pages.sh <app binary> <qd_statetool> [work-dir]
set -euo pipefail

APP=$(realpath "$1")
STATETOOL=$(realpath "$2")
WORK=${3:-$(mktemp -d)}
rm -rf "$WORK" && mkdir -p "$WORK"
WORK=$(realpath "$WORK")
CLIENT="QUOR DAZURE"

for tool in jackd Xvfb xdotool xprop; do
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

export JACK_DEFAULT_SERVER="qd-pages-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime --sync --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 \
    > "$WORK/jackd.log" 2>&1 &
PIDS+=($!)
wait_for 10 jack_lsp

exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
wait_for 10 test -s "$WORK/display"
export DISPLAY=":$(head -n1 "$WORK/display")"
# No window manager: create the atoms the framework uses unguarded when it makes a window.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE; do
    xprop -root -format QD_ATOM 32a -set QD_ATOM "$atom"
done
xprop -root -remove QD_ATOM

# The wrapper: JACK, input not muted, the window at a known place. The editor: scale 100 %,
# the dam scene shown.
export HOME="$WORK/home"
mkdir -p "$HOME/.config/Vantrel"
WRAPPER="$HOME/.config/$CLIENT.settings"
EDITOR_SETTINGS="$HOME/.config/Vantrel/$CLIENT.settings"
cat > "$WRAPPER" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioInputDeviceName="system" audioOutputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="windowX" val="40"/>
  <VALUE name="windowY" val="30"/>
</PROPERTIES>
XML
cat > "$EDITOR_SETTINGS" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="skin" val="1"/>
  <VALUE name="scale" val="1.0"/>
  <VALUE name="masterDisplay" val="1"/>
</PROPERTIES>
XML

"$APP" > "$WORK/app.log" 2>&1 &
APP_PID=$!
PIDS+=($APP_PID)
wait_for 30 bash -c "jack_lsp | grep -qx '$CLIENT:out_2'"
wait_for 30 xdotool search --onlyvisible --name "^$CLIENT\$"
WID=$(xdotool search --onlyvisible --name "^$CLIENT\$" | head -n1)
# Let the window settle (first layout, audio start) before any input.
sleep 2
eval "$(xdotool getwindowgeometry --shell "$WID")"
echo "window $WID at $X,$Y size ${WIDTH}x$HEIGHT"

# The window holds the framework's title bar (26 high) and an even border around the editor,
# which is 1000 x 640 at scale 100 %.
BORDER=$(( (WIDTH - 1000) / 2 ))
(( BORDER >= 0 && BORDER <= 8 )) || { echo "unexpected window width $WIDTH" >&2; exit 1; }
EDX=$(( X + BORDER ))
EDY=$(( Y + HEIGHT - BORDER - 640 ))
at() { echo $(( EDX + $1 )) $(( EDY + $2 )); } # editor design units to screen

# A picture of the screen for a failure's diagnosis (when ImageMagick is there).
shot() { command -v import > /dev/null && import -window root "$WORK/$1.png" 2>/dev/null || true; }
fail() { shot failure; echo "FAIL: $*" >&2; exit 1; }

stored_display() {
    sed -n 's/.*name="masterDisplay" val="\([0-9-]*\)".*/\1/p' "$EDITOR_SETTINGS"
}
displays() { [[ "$(stored_display)" == "$1" ]]; }

# A click: move, rest, press, hold, release. The framework reads the live button state when it
# handles a press; a release the server has already seen by then (a busy debug build, or a click
# sent in one instant) turns the press into nothing, so the button is held for a while.
press() { # screen x y
    xdotool mousemove --sync "$1" "$2"
    sleep 0.5
    xdotool mousedown 1
    sleep "${QD_HOLD:-3}"
    xdotool mouseup 1
}
click() { press $(at "$1" "$2"); } # x y in editor units

# A debug build on a loaded machine may be busy for seconds after start-up (first paints of the
# dam scene), and a press it handles after the release is lost. The first choice is therefore
# repeated until the application takes it; every later one must be taken at the first click.
for attempt in 1 2 3 4; do
    click 554 126
    if wait_for 10 displays 0; then break; fi
    echo "first click $attempt not taken yet"
done
displays 0 || fail "SPECTRUM never stored (masterDisplay=$(stored_display))"

# Display key: page at (24, 64), key at (498, 54) of the page, 128 x 16; SPECTRUM left half.
STEP=0
for choice in 1 0; do
    STEP=$(( STEP + 1 ))
    click $(( choice == 0 ? 554 : 618 )) 126
    wait_for 10 displays $choice || fail "display $choice not stored (masterDisplay=$(stored_display), step $STEP)"
    # The scene's first frames at a new size are slow in a debug build: look at it a moment.
    (( choice == 1 )) && sleep 5
done
echo "display key: spectrum / scene / spectrum stored"

# EQ LOW knob: the EQ section at (0, 228) of the page, its first knob at (8, 110), 66 x 91, its
# dial 56 wide centred at (33, 36) of the knob: (65, 438) in the editor. Drag up by 90 pixels.
xdotool mousemove --sync $(at 65 438)
sleep 0.5
xdotool mousedown 1
sleep 0.3
for dy in $(seq 6 6 90); do
    xdotool mousemove --sync $(at 65 $(( 438 - dy )))
    sleep 0.03
done
sleep 0.3
xdotool mouseup 1
sleep 1

# Close with the title bar's close button (31 x 26 at the right end): the wrapper saves the
# plug-in state and quits. The loaded application sometimes loses a click on the framework's
# title bar; a user clicks again, so up to three clicks.
closed() { ! kill -0 "$APP_PID" 2>/dev/null; }
for attempt in 1 2 3; do
    press $(( X + WIDTH - BORDER - 15 )) $(( Y + BORDER + 13 ))
    if wait_for 15 closed; then break; fi
    echo "close click $attempt not taken"
done
closed || fail "the application did not close"

LOW_GAIN=$("$STATETOOL" "$WRAPPER" lowGain)
echo "saved lowGain: $LOW_GAIN dB"
awk -v v="$LOW_GAIN" 'BEGIN { exit !(v > 1.0 && v <= 12.0) }' \
    || fail "the drag did not raise lowGain in the saved state"
[[ "$(stored_display)" == 0 ]] || fail "masterDisplay changed on closing"

cleanup
if grep -E "JUCE Assertion failure|Leaked objects detected" "$WORK/app.log"; then
    echo "FAIL: the application reported the lines above" >&2
    exit 1
fi
echo "e2e pages: PASS"
