#!/bin/bash
# On screen, as a user works: the stand-alone application runs on a private JACK server under
# its own virtual X server with a private HOME, and is driven with real pointer input (xdotool).
#  - A drag on the DAZURE page's EQ LOW knob raises "lowGain"; closing the window makes the
#    wrapper save the plug-in state, which must carry the new value.
#  - BYPASS, then the EQ module's lamp, then ctrl-Z: only the lamp comes back, as the saved
#    state shows.
#  - The display key switches between spectrum and dam scene; each choice is stored at once as
#    "masterDisplay" in the editor's settings file.
# Usage: e2e_pages.sh <app binary> <qd_statetool> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
STATETOOL=$(realpath "$2")
use_work_dir "${3:-}"

need_tools jackd Xvfb xdotool xprop import convert python3

start_jack pages
start_xvfb

# The wrapper: JACK, input not muted, the window at a known place. The editor: scale 100 %,
# the dam scene shown.
private_home
write_jack_settings windowX=40 windowY=30
write_properties "$EDITOR_SETTINGS" skin=1 scale=1.0 masterDisplay=1

start_app
wait_for_jack_ports 30
wait_for_window 30
locate_editor
(( BORDER >= 0 && BORDER <= 8 )) || { echo "unexpected window width $WIDTH" >&2; exit 1; }
at() { echo $(( EX + $1 )) $(( EY + $2 )); } # editor design units to screen
# The dam scene is drawn: its floodlight's head glows orange (at 410, 136 of the editor).
scene_shown() {
    local r g b
    shot scene || return 1
    read -r r g b <<< "$($PIXELS pixel "$WORK/scene.png" $(at 410 136))"
    (( r > 150 && r > b + 60 ))
}
# Input only once the window has settled (first layout, the scene's first frames).
wait_for 30 scene_shown || fail "the scene was not drawn"

# A picture of the screen for a failure's diagnosis.
on_failure() { shot failure; }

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
    # The scene's first frames are slow on a loaded machine: it is seen before the next click.
    if (( choice == 1 )); then wait_for 30 scene_shown || fail "the scene did not come back"; fi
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

# BYPASS (913, 74, 51 x 22), then the EQ lamp (36, 303, 20 x 20), then ctrl-Z. The lamp switches
# on the press, before the editor hears it; ctrl-Z must take back the lamp's step only, so the
# saved state keeps BYPASS on and the EQ on. The lamp's middle shows whether it is lit.
pixel() { # screen x y
    import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- 2> /dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n1 | tr A-F a-f
}
LAMP=($(at 46 313))
LIT=$(pixel "${LAMP[@]}")
lamp_lit() { [[ "$(pixel "${LAMP[@]}")" == "$LIT" ]]; }
lamp_dark() { ! lamp_lit; }
click 938 85
click 46 313
wait_for 10 lamp_dark || fail "the EQ lamp did not go dark"
xdotool key ctrl+z
wait_for 10 lamp_lit || fail "ctrl-Z did not light the EQ lamp again"
echo "BYPASS, EQ lamp, ctrl-Z: the lamp is lit again"

# Close with the title bar's close button (31 x 26 at the right end): the wrapper saves the
# plug-in state and quits. The loaded application sometimes loses a click on the framework's
# title bar; a user clicks again, so up to three clicks.
for attempt in 1 2 3; do
    press $(( X + WIDTH - BORDER - 15 )) $(( Y + BORDER + 13 ))
    if wait_for 15 app_closed; then break; fi
    echo "close click $attempt not taken"
done
app_closed || fail "the application did not close"

LOW_GAIN=$("$STATETOOL" "$WRAPPER_SETTINGS" lowGain)
echo "saved lowGain: $LOW_GAIN dB"
awk -v v="$LOW_GAIN" 'BEGIN { exit !(v > 1.0 && v <= 12.0) }' \
    || fail "the drag did not raise lowGain in the saved state"
[[ "$(stored_display)" == 0 ]] || fail "masterDisplay changed on closing"
BYPASS=$("$STATETOOL" "$WRAPPER_SETTINGS" bypass)
EQ_ON=$("$STATETOOL" "$WRAPPER_SETTINGS" eqOn)
echo "saved bypass: $BYPASS, eqOn: $EQ_ON"
is_on() { awk -v v="$1" 'BEGIN { exit !(v > 0.5) }'; }
is_on "$BYPASS" || fail "ctrl-Z after the EQ lamp took BYPASS back too (bypass $BYPASS)"
is_on "$EQ_ON" || fail "ctrl-Z did not bring the EQ back on (eqOn $EQ_ON)"

cleanup
check_app_log
echo "e2e pages: PASS"
