#!/bin/bash
# Starting as a newcomer may: with no display the application and the JACK player say what is
# missing and end cleanly; then the application's window on small and large screens, in the real
# application under a private virtual X server with no sound server:
#  - a stored 175 % and a stored position that would run off the screen (with and without the
#    wrapper's notice that the input is muted) open with the whole window on the screen, and so
#    does a window grown to 175 % from the view menu;
#  - a window whose corner is dragged past the screen's edge comes back whole on it;
#  - a stored position far off every screen (a number past the largest int) opens centred;
#  - with no audio device the status line says so.
# Usage: e2e_startup.sh <app binary> <qd_jackio> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
JACKIO=$(realpath "$2")
use_work_dir "${3:-}"

need_tools jackd Xvfb xdotool xprop import python3
on_failure() { shot failure; tail -n 40 "$WORK/app.log" >&2 || true; }

# Runs a command that must end with the code and say the words; prints what it said.
says() { # code words command...
    local code=$1 words=$2 out rc=0
    shift 2
    out=$(timeout 60 "$@" 2>&1) || rc=$?
    echo "$out" | tail -n 3
    (( rc == code )) || fail "$1 ended with $rc, not $code"
    [[ "$out" == *"$words"* ]] || fail "$1 did not say \"$words\""
}
private_home
# A display nobody runs: with none set the framework tries ":0", which another run may hold.
says 1 "needs a display" env -u WAYLAND_DISPLAY DISPLAY=:9999 "$APP"
says 2 "need a 2-channel WAV" "$JACKIO" "$WORK/missing.wav" "$WORK/out.wav" "x:%d" "y:%d"

# No JACK server, and none started on demand: no audio device opens.
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=qd-e2e-none

# True when the window lies whole on the SW x SH screen.
on_screen() {
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    (( X >= 0 && Y >= 0 && X + WIDTH <= SW && Y + HEIGHT <= SH ))
}
off_screen() { ! on_screen; }
# Fails unless the window comes to lie whole on the screen (a busy machine moves it late).
check_on_screen() { # what
    wait_for 15 on_screen || true
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    echo "$1: window $WIDTH x $HEIGHT at $X,$Y on $SW x $SH"
    on_screen || fail "$1: the window ($WIDTH x $HEIGHT at $X,$Y) runs off the $SW x $SH screen"
}

# The window's size settles in steps: waits until two looks half a second apart agree.
settled() {
    local before
    before=$(xdotool getwindowgeometry "$WIN")
    sleep 0.5
    [[ "$(xdotool getwindowgeometry "$WIN")" == "$before" ]]
}

# The middle of the window shows more than the server's black: the editor is drawn.
drawn() {
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    [[ "$(import -window root -crop 1x1+$(( X + WIDTH / 2 ))+$(( Y + HEIGHT / 2 )) -depth 8 txt:- 2> /dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p')" != 000000 ]]
}

open_app() { # name
    start_app
    wait_for_window 30
    wait_for 10 settled || fail "$1: the window does not settle"
    wait_for 30 drawn || fail "$1: the editor was not drawn"
    sleep 1 # the pages' first ticks draw the status line
}

# The status line's strip on the DAZURE page (design units at 100 %).
STRIP_AT=(280 76 360 18)
strip() { locate_editor > /dev/null; echo "$(( EX + STRIP_AT[0] )) $(( EY + STRIP_AT[1] )) ${STRIP_AT[2]} ${STRIP_AT[3]}"; }

menus() { xdotool search --onlyvisible --name '^menu$' 2> /dev/null | wc -l; }

for screen in 1366x768 1920x1080; do
    SW=${screen%x*}; SH=${screen#*x}
    start_xvfb "${screen}x24"
    for muted in 0 1; do
        what="$screen, stored 175 %, input muted $muted"
        private_home
        write_properties "$EDITOR_SETTINGS" skin=0 scale=1.75
        write_properties "$WRAPPER_SETTINGS" shouldMuteInput=$muted windowX=459 windowY=206
        open_app "$what"
        shot "$screen-stored-175-muted-$muted"
        check_on_screen "$what"
        (( WIDTH >= SW * 8 / 10 || HEIGHT >= SH * 9 / 10 )) || fail "$what: the window is smaller than it has to be"
        stop_pid "$APP_PID" INT
    done

    # From 100 % near the bottom-right corner, 175 % chosen in the view menu.
    what="$screen, 175 % chosen"
    private_home
    write_properties "$EDITOR_SETTINGS" skin=0 scale=1.0
    write_properties "$WRAPPER_SETTINGS" shouldMuteInput=0 windowX=$(( SW - 1010 )) windowY=$(( SH - 700 ))
    open_app "$what"
    check_on_screen "$what at 100 %"
    shot "$screen-no-device"
    NO_DEVICE_STRIP=$(strip)
    locate_editor > /dev/null
    for try in 1 2 3; do
        (( $(menus) > 0 )) && break
        xdotool mousemove $(( EX + 711 )) $(( EY + 29 )) sleep 0.3 click 1
        wait_for $(( 5 * try )) test "$(menus)" -gt 0 && break
    done
    (( $(menus) > 0 )) || fail "$what: no view menu"
    xdotool key --delay 150 Down Down Down Down Down Down Down Down Down Return
    wait_for 20 grep -q 'name="scale" val="1\.[1-9]' "$EDITOR_SETTINGS" || fail "$what: no larger size stored"
    wait_for 10 settled || fail "$what: the window does not settle"
    check_on_screen "$what"
    sleep 2 # a moved window is drawn again late on a busy machine
    shot "$screen-chosen-175"
    stop_pid "$APP_PID" INT

    # The bottom-right corner dragged far past the screen's edge and let go.
    what="$screen, corner dragged off the screen"
    private_home
    write_properties "$EDITOR_SETTINGS" skin=0 scale=1.0
    write_properties "$WRAPPER_SETTINGS" shouldMuteInput=0 windowX=100 windowY=50
    open_app "$what"
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    cx=$(( X + WIDTH - 6 )) cy=$(( Y + HEIGHT - 6 ))
    xdotool mousemove $cx $cy sleep 0.3 mousedown 1
    for step in $(seq 1 20); do
        xdotool mousemove $(( cx + (SW - 1 - cx) * step / 20 )) $(( cy + (SH - 1 - cy) * step / 20 )) sleep 0.05
    done
    # The last move again once a busy application has caught up, which the size follows.
    xdotool sleep 1 mousemove_relative -- -1 -1 sleep 0.3 mousemove $(( SW - 1 )) $(( SH - 1 ))
    wait_for 10 off_screen || fail "$what: the drag did not take the window past the edge"
    xdotool mouseup 1
    check_on_screen "$what"
    sleep 2
    shot "$screen-corner-dragged"
    stop_pid "$APP_PID" INT

    # A position no screen has.
    what="$screen, stored position 99999999999"
    private_home
    write_properties "$WRAPPER_SETTINGS" shouldMuteInput=0 windowX=99999999999 windowY=99999999999
    open_app "$what"
    check_on_screen "$what"
    # Centred at the size the window had before its content settled: a few pixels off.
    (( X + WIDTH / 2 - SW / 2 <= 8 && SW / 2 - X - WIDTH / 2 <= 8 )) || fail "$what: not centred"
    shot "$screen-far-position"
    stop_pid "$APP_PID" INT
    stop_pid "$XVFB_PID"
done
check_app_log
echo "the window stays on the screen"

# The last screen's run at 100 % again, now with a sound server: a device opens, and the status
# line's strip no longer shows what it showed with none.
start_xvfb "${screen}x24"
start_jack startup
private_home
write_properties "$EDITOR_SETTINGS" skin=0 scale=1.0
write_jack_settings windowX=$(( SW - 1010 )) windowY=$(( SH - 700 ))
open_app "with JACK"
wait_for_jack_ports 30 || fail "with JACK: not playing through JACK"
shot with-device
[[ "$(strip)" == "$NO_DEVICE_STRIP" ]] || fail "the editor is not where it was without a device"
(( $($PIXELS differ "$WORK/$screen-no-device.png" "$WORK/with-device.png" $NO_DEVICE_STRIP 24) > 20 )) ||
    fail "the status line showed the same with no audio device as with one"
stop_pid "$APP_PID" INT
check_app_log
echo "no audio device: said on the status line"
