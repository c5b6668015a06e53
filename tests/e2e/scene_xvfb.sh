#!/bin/bash
# The dam scene in the real application under Xvfb, with a programme of quiet and loud passages
# played into it through a private JACK server (dummy back-end) and real X input (xdotool):
#  - the scene is the DAZURE page's default display and shows the played levels;
#  - it animates while shown; while hidden it neither steps nor paints (checked with perf when
#    perf can sample the application);
#  - a zone's hint appears on hover;
#  - a drag on the crest moves the ceiling (read from the state the wrapper saves on close).
# It also prints the application's CPU share with the scene shown, with the spectrum shown and
# with another page shown, and, with perf, how many samples fall in the scene's step or paint.
# Usage: scene_xvfb.sh <app binary> <qd_jackio> [work-dir] [seconds per CPU window]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
JACKIO=$(realpath "$2")
use_work_dir "${3:-}"
CPU_SECONDS=${4:-10}
HERE=$(dirname "$(realpath "$0")")
PIXELS="python3 $HERE/scene_pixels.py"

need_tools jackd jack_lsp Xvfb xdotool xprop import convert python3

start_jack scene
start_xvfb

# A fresh private HOME: JACK, the input unmuted, scale 1 and the given skin (1 space, 0 quor);
# nothing about the display, so the page shows its default.
fresh_home() {
    private_home
    write_jack_settings
    write_properties "$EDITOR_SETTINGS" scale=1.0 skin="$1"
}

open_app() {
    start_app
    wait_for_window 30
    wait_for_jack_ports 30
    # The editor's page starts at (24, 64) and the scene at (10, 48) of the page.
    locate_editor
    SX=$(( EX + 34 ))
    SY=$(( EY + 112 ))
    CLOSE_X=$(( X + WIDTH - 20 ))
    CLOSE_Y=$(( Y + 16 ))
}
close_app() {
    xdotool mousemove "$CLOSE_X" "$CLOSE_Y" click 1
    wait_for 10 app_closed || fail "the application did not close"
    wait "$APP_PID" 2>/dev/null || true
}
click() { xdotool mousemove $(( EX + $1 )) $(( EY + $2 )) click 1; sleep 0.4; }
park() { xdotool mousemove $(( EX + 500 )) $(( EY + 634 )); } # the editor's bottom margin
# The pointer glides to a point in a few steps, as a hand moves it (a single jump may pass unseen).
glide() { for d in 6 3 0; do xdotool mousemove $(( $1 - d )) $(( $2 - d )); sleep 0.05; done; }
scene_crop() { $PIXELS crop "$WORK/$1.png" $SX $SY 624 152 "$WORK/scene-$1.png"; }

# Scene geometry at 624 x 152 (s = 152 / 165) with the default ceiling of -1 dBTP.
W=624; H=152
TOP_Y=37; FLOOR_Y=121           # 0.24 H and 0.8 H, inside the gauge
# The level gauge's fill at x W - 13, against the plate between the river's end and the gauge.
water() { $PIXELS column "$WORK/$1.png" $(( SX + W - 13 )) $(( SY + TOP_Y )) $(( SY + FLOOR_Y )) \
    $(( SX + W - 20 )) $(( SY + 126 )); }

# wait_lamp on|off: until the floodlight's head shows (or is gone) on screen; a loaded machine
# shows a frame late.
lamp_lit() {
    shot lamp
    read -r r g b <<< "$($PIXELS pixel "$WORK/lamp.png" $(( SX + 376 )) $(( SY + 24 )))"
    (( r > 150 && r > b + 60 ))
}
wait_lamp() {
    local n
    for n in $(seq 20); do
        if lamp_lit; then [[ $1 == on ]] && return 0; else [[ $1 == off ]] && return 0; fi
        sleep 0.5
    done
    fail "the scene did not turn $1"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
CLK_TCK=$(getconf CLK_TCK)
PERF_OK=0
if command -v perf > /dev/null && perf record -q -o "$WORK/perf-probe.data" -F 99 -- true > /dev/null 2>&1; then
    PERF_OK=1
fi
# measure <name>: CPU share of the application (and of the X server) over CPU_SECONDS, in % of
# one core; with perf, the samples whose call chain runs through the scene's step or paint.
measure() {
    local a0 x0 a1 x1 t0 t1
    a0=$(cpu_ticks "$APP_PID"); x0=$(cpu_ticks "$XVFB_PID"); t0=$(date +%s.%N)
    if (( PERF_OK )); then
        # Call chains through frame pointers, which every build keeps (optimised code too).
        perf record -q -g -F 199 -p "$APP_PID" -o "$WORK/perf-$1.data" -- sleep "$CPU_SECONDS" > /dev/null 2>&1 || true
    else
        sleep "$CPU_SECONDS"
    fi
    a1=$(cpu_ticks "$APP_PID"); x1=$(cpu_ticks "$XVFB_PID"); t1=$(date +%s.%N)
    local line
    line=$(awk -v a=$(( a1 - a0 )) -v x=$(( x1 - x0 )) -v hz="$CLK_TCK" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "app %.1f %% of a core, Xvfb %.1f %%", 100 * a / hz / (t1 - t0), 100 * x / hz / (t1 - t0) }')
    SCENE_SHARE=-1
    if (( PERF_OK )) && [[ -s "$WORK/perf-$1.data" ]]; then
        SCENE_SHARE=$(perf report -i "$WORK/perf-$1.data" --stdio --children --sort sym -g none 2>/dev/null |
            awk '/\] quor::master::ui::Revazaz::(paint|step)$/ { sub("%", "", $1); sum += $1 } END { printf "%.2f", sum }')
        line="$line; perf: $SCENE_SHARE % of the samples in the scene's step or paint"
    fi
    echo "CPU with $1 ($(cut -d' ' -f1-3 /proc/loadavg) load average): $line" | tee -a "$WORK/cpu.txt"
}

# The programme: 6 s quiet, then loud long enough for every measurement, then silence.
LOUD=$(( 3 * CPU_SECONDS + 20 ))
python3 "$HERE/programme_wav.py" "$WORK/programme.wav" $RATE 6:-35 $LOUD:3 > /dev/null
python3 "$HERE/programme_wav.py" "$WORK/short.wav" $RATE 3:-35 8:3 > /dev/null

# ---- 1. The space skin (the editor's default) ----------------------------------------------
fresh_home 1
open_app
"$JACKIO" "$WORK/programme.wav" "$WORK/rec.wav" "$APP_NAME:in_%d" "$APP_NAME:out_%d" 1 > "$WORK/jackio.log" 2>&1 &
JACKIO_PID=$!
track $JACKIO_PID
park

# The default display is the scene: its floodlight's head glows orange at the lamp's centre.
wait_lamp on
shot quiet
scene_crop quiet
read -r r g b <<< "$($PIXELS pixel "$WORK/quiet.png" $(( SX + 376 )) $(( SY + 24 )))"
echo "lamp centre: $r $g $b"
(( r > 150 && r > b + 60 )) || fail "the scene is not the default display (lamp centre $r $g $b)"
quiet_water=$(water quiet)

# The loud passage fills the reservoir; the picture moves from frame to frame.
full() { shot loud && awk -v l="$(water loud)" 'BEGIN { exit !(l > 0.5) }'; }
wait_for 30 full || true
sleep 0.5
shot loud-later
scene_crop loud
loud_water=$(water loud)
echo "reservoir: $quiet_water in the quiet passage, $loud_water in the loud one"
awk -v q="$quiet_water" -v l="$loud_water" 'BEGIN { exit !(q < 0.25 && l > 0.5) }' ||
    fail "the reservoir does not follow the played levels"
moved=$($PIXELS differ "$WORK/loud.png" "$WORK/loud-later.png" $SX $SY $W $H 24)
echo "pixels changed within 0.5 s while shown: $moved"
(( moved > 300 )) || fail "the scene does not animate while shown"

# Hover: the reservoir's hint appears on a plate at the bottom right (its text ends there).
# On a loaded machine the server shows a frame late, so the pointer lingers and looks again.
shot no-hover
hover_hint() { # x y reference-shot name
    local n
    glide "$1" "$2"
    for n in $(seq 10); do
        sleep 0.5
        shot "$4"
        hint=$($PIXELS differ "$WORK/$3.png" "$WORK/$4.png" $(( SX + W - 90 )) $(( SY + H - 20 )) 76 14 70)
        (( hint > 40 )) && break
        xdotool mousemove_relative -- 1 1
    done
    scene_crop "$4"
    echo "hint pixels at the bottom right: $hint"
}
hover_hint $(( SX + 100 )) $(( SY + 100 )) no-hover hover
(( hint > 40 )) || fail "no hint on hover"
park

# CPU: the scene shown, then the spectrum in its place, then another page (the scene hidden).
sleep 0.5
shot cpu-scene
measure "the scene shown"
scene_share=$SCENE_SHARE
click 554 126                     # the display key's left half: SPECTRUM
park
wait_lamp off
shot cpu-spectrum
measure "the spectrum shown"
spectrum_share=$SCENE_SHARE
click 618 126                     # its right half: the scene again
wait_lamp on
click 874 30                      # the DETAIL tab
park
wait_lamp off
shot cpu-detail
measure "the DETAIL page shown"
detail_share=$SCENE_SHARE
if (( PERF_OK )); then
    awk -v a="$scene_share" -v b="$spectrum_share" -v c="$detail_share" 'BEGIN { exit !(a > 0 && b == 0 && c == 0) }' ||
        fail "the scene steps or paints while hidden (or perf saw none of it while shown)"
fi

xdotool mousemove $(( EX + 806 )) $(( EY + 30 )) click 1   # the DAZURE tab
park
wait_lamp on

# A drag on the crest, 15 units down: the ceiling goes from -1 to -1 - 15 / (0.2 H) * 3 dBTP.
CREST_Y=47                        # 0.24 H + 0.2 H / 3
glide $(( SX + 392 )) $(( SY + CREST_Y ))
sleep 0.3
xdotool mousedown 1
for i in 1 2 3 4 5; do xdotool mousemove $(( SX + 392 )) $(( SY + CREST_Y + 3 * i )); sleep 0.1; done
sleep 0.4
shot crest-drag
scene_crop crest-drag
xdotool mouseup 1
park
sleep 0.5
shot crest-after
scene_crop crest-after
wait "$JACKIO_PID" || fail "the JACK player failed: $(cat "$WORK/jackio.log")"
close_app
ceiling=$(saved_param limCeiling)
expected=$(awk -v h=$H 'BEGIN { printf "%.2f", -1 - 15 / (0.2 * h) * 3 }')
echo "ceiling after the drag: $ceiling dBTP (expected $expected)"
awk -v c="$ceiling" -v e="$expected" 'BEGIN { d = c - e; exit !(d < 0.11 && d > -0.11) }' ||
    fail "the drag on the crest did not move the ceiling as expected"

# ---- 2. The quor skin: the default display, real levels and the floodlight's hint -----------
fresh_home 0
open_app
"$JACKIO" "$WORK/short.wav" "$WORK/rec2.wav" "$APP_NAME:in_%d" "$APP_NAME:out_%d" 0 > "$WORK/jackio2.log" 2>&1 &
JACKIO_PID=$!
track $JACKIO_PID
park
quor_full() { shot quor && awk -v l="$(water quor)" 'BEGIN { exit !(l > 0.5) }'; }
wait_for 30 quor_full || true
scene_crop quor
read -r r g b <<< "$($PIXELS pixel "$WORK/quor.png" $(( SX + 376 )) $(( SY + 24 )))"
(( r > 150 && r > b + 60 )) || fail "quor skin: the scene is not the default display (lamp centre $r $g $b)"
quor_water=$(water quor)
echo "quor skin: reservoir $quor_water in the loud passage"
awk -v l="$quor_water" 'BEGIN { exit !(l > 0.5) }' || fail "quor skin: the reservoir does not show the level"
hover_hint $(( SX + 376 )) $(( SY + 24 )) quor quor-hover
(( hint > 40 )) || fail "quor skin: no hint on hover"
wait "$JACKIO_PID" || fail "the JACK player failed: $(cat "$WORK/jackio2.log")"
close_app

cleanup
check_app_log
echo "screenshots: $WORK/scene-*.png"
echo PASS
