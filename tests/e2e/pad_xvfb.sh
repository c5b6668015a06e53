#!/bin/bash
# The pad in the real application under Xvfb, worked with real input (xdotool): the PAD key
# opens the panel, a drag on the pad with HOLD on moves its X and Y targets, and DRIVE moves
# them by itself; knobs and the dam scene dragged while DRIVE runs, an undo and an A / B switch
# raise no framework assertion and leave what the hand set. Each check reads the plug-in state
# the wrapper saves when its window closes.
# Usage: pad_xvfb.sh <app binary> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
use_work_dir "${2:-}"

need_tools Xvfb xdotool xprop import convert python3
start_xvfb 1280x800x24
private_home
export JACK_NO_START_SERVER=1
# The DAZURE page shows the spectrum, still with no audio, so what the panel shows is seen.
write_properties "$EDITOR_SETTINGS" scale=1.0 masterDisplay=0

pad_attr() { saved_state_xml | grep -o "<PAD [^>]*" | grep -o "$1=\"[^\"]*\"" | sed 's/.*="\(.*\)"/\1/'; }

open_app() { # [moving: DRIVE runs, so the editor never stands still]
    start_app
    wait_for_window 30
    locate_editor
    if [[ "${1:-}" == moving ]]; then
        wait_for 30 screen_steady "$EX" "$EY" 1000 40 || fail "the editor's header does not settle"
    else
        wait_for 30 screen_steady "$EX" "$EY" 1000 640 || fail "the editor does not settle"
    fi
    CLOSE_X=$(( X + WIDTH - 20 ))
    CLOSE_Y=$(( Y + 16 ))
}
park() { xdotool mousemove $(( EX + 500 )) $(( EY + 634 )); } # the editor's bottom margin
# A click on a control (x y in editor units) that waits until the rectangle x y w h around what
# it changes looks different (a button lit, the panel open); a loaded machine shows it late.
click_until() { # x y  rx ry rw rh  what
    park
    shot before-click
    xdotool mousemove $(( EX + $1 )) $(( EY + $2 )) click 1
    park
    wait_for 20 screen_differs before-click $(( EX + $3 )) $(( EY + $4 )) "$5" "$6" || fail "$7: no effect"
}
# The panel (700 x 300 at 150, 316): switches ON, MODE, HOLD in a row at y 478, DRIVE at the top
# of the right column, the pad between them.
close_app() {
    # A loaded machine can lose a click: ask again, up to three times.
    for _ in 1 2 3; do
        xdotool mousemove "$CLOSE_X" "$CLOSE_Y" click 1
        if wait_for 10 app_closed; then break; fi
    done
    app_closed || fail "the application did not close"
}

# 1. PAD key, HOLD, a drag from the middle of the pad up and right.
open_app
click_until 699 29 262 480 44 22 "PAD key"    # the panel opens at (150, 316)
click_until 284 491 262 480 44 22 "HOLD"
xdotool mousemove $(( EX + 534 )) $(( EY + 481 )) mousedown 1
for i in $(seq 1 10); do xdotool mousemove $(( EX + 534 + 12 * i )) $(( EY + 481 - 9 * i )); sleep 0.05; done
sleep 0.3
xdotool mouseup 1
sleep 0.5
shot pad-after-drag
close_app
low=$(saved_param lowGain); high=$(saved_param highGain)
echo "after the drag: lowGain $low dB, highGain $high dB, hold $(pad_attr hold)"
awk -v l="$low" -v h="$high" 'BEGIN { exit !(l > 5 && h > 5) }' || fail "the drag did not move the targets"
[[ "$(pad_attr hold)" == 1 ]] || fail "HOLD was not stored"

# 2. DRIVE for 10 s from there: the targets move by themselves.
open_app
click_until 699 29 262 480 44 22 "PAD key"
click_until 774 373 714 360 120 26 "DRIVE"
shot drive-on
# The targets move by themselves: the pad's picture changes.
wait_for 30 screen_differs drive-on $(( EX + 368 )) $(( EY + 358 )) 332 246 || fail "DRIVE moves nothing on the pad"
shot pad-drive
close_app
low2=$(saved_param lowGain); high2=$(saved_param highGain)
echo "after 10 s of DRIVE: lowGain $low2 dB, highGain $high2 dB, drive $(pad_attr drive)"
[[ "$(pad_attr drive)" == 1 ]] || fail "DRIVE was not stored"
[[ "$low2" != "$low" || "$high2" != "$high" ]] || fail "DRIVE moved nothing"

# 3. DRIVE still runs (it was stored): the hand on the EQ LOW knob (X's target, which DRIVE
#    moves), an undo, the dam scene's lamp dragged sideways (EQ LOW again), the EQ MID knob
#    (Z's target) raised, then B and back to A. The debug build reports any change gesture
#    begun twice or ended without its begin; the MID knob keeps what the hand left.
hand_drag() { # x y dx dy (editor units): press, move in steps, hold still a moment, release
    xdotool mousemove --sync $(( EX + $1 )) $(( EY + $2 ))
    sleep 0.5
    xdotool mousedown 1
    sleep 0.3
    for i in $(seq 1 10); do
        xdotool mousemove --sync $(( EX + $1 + $3 * i / 10 )) $(( EY + $2 + $4 * i / 10 ))
        sleep 0.05
    done
    sleep 1
    xdotool mouseup 1
    sleep 0.5
}
press() { xdotool mousemove --sync $(( EX + $1 )) $(( EY + $2 )); sleep 0.3; xdotool mousedown 1; sleep 0.5; xdotool mouseup 1; sleep 0.6; }
mid_before=$(saved_param midGain)
open_app moving
hand_drag 65 438 0 -60             # EQ LOW knob
xdotool key --delay 150 ctrl+z; sleep 0.6
hand_drag 410 136 60 0             # the dam scene's lamp, sideways
hand_drag 131 438 0 -90            # EQ MID knob
press 809 85                       # B
press 773 85                       # A
shot pad-hands
close_app
mid=$(saved_param midGain)
echo "after the hands on DRIVE's targets: midGain $mid dB (was $mid_before dB)"
awk -v v="$mid" 'BEGIN { exit !(v > 1.0 && v <= 12.0) }' || fail "the MID knob did not keep what the hand left"
[[ "$(pad_attr drive)" == 1 ]] || fail "DRIVE stopped"
check_app_log
echo PASS
