#!/bin/bash
# Every way out keeps the work, in the real application playing through a private JACK server
# under a private virtual X server:
#  - a preset loaded with the header's ">" survives SIGINT and SIGTERM sent at once (the quit
#    saves it) and SIGKILL sent 6 s later (saved while running): the next start has it;
#  - a saved state the processor refuses (one number broken in it) is kept aside whole, said on
#    the status line, and survives a close with nothing changed: the file still holds it.
# Usage: e2e_quit.sh <app binary> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
use_work_dir "${2:-}"

need_tools jackd Xvfb xdotool xprop import python3
on_failure() { shot failure; tail -n 40 "$WORK/app.log" >&2 || true; }

start_xvfb
private_home
start_jack quit
# QUOR: its header keys sit at fixed places (">" right of the preset field).
write_properties "$EDITOR_SETTINGS" skin=0 scale=1.0
write_jack_settings
NEXT=(471 29)
PRESET_FIELD=(320 14 132 30)

open_app() {
    start_app
    wait_for_jack_ports 30 || fail "not playing through JACK"
    wait_for_window 30
    sleep 1.5 # the first ticks of the pages' timers draw the status line
    locate_editor > /dev/null
}

# Stops the application with a signal and waits until it is gone; sets RC to its exit status.
signal_app() { # signal
    kill -"$1" "$APP_PID"
    wait_for 30 app_closed || fail "SIG$1: the application did not quit"
    RC=0
    wait "$APP_PID" || RC=$?
    stop_pid "$APP_PID"
}

saved_factory() { saved_state_xml | grep -o '<PARAMS [^>]*' | head -n1 | grep -o ' factory="[^"]*"' | tr -dc '0-9'; }
state_value() { grep -o 'name="filterState" val="[^"]*"' "$1" || true; }

# Loads the next factory preset with the header's ">"; waits until the preset field shows it.
next_preset() {
    shoot_now
    cp "$WORK/now.png" "$WORK/before.png"
    xdotool mousemove $(( EX + NEXT[0] )) $(( EY + NEXT[1] )) sleep 0.3 click 1
    wait_for 20 screen_differs before $(( EX + PRESET_FIELD[0] )) $(( EY + PRESET_FIELD[1] )) \
        "${PRESET_FIELD[2]}" "${PRESET_FIELD[3]}" || fail "the preset field did not change"
}

# A first run quit with the close button: the state it starts on, and the status strip with
# nothing to say.
open_app
QUIET_COLOURS=$(status_colours)
close_app
FACTORY=$(saved_factory)
[[ -n "$FACTORY" ]] || fail "no saved state after a close"
echo "first run: factory preset $FACTORY saved, status strip colours $QUIET_COLOURS"

for way in INT TERM KILL; do
    open_app
    next_preset
    if [[ $way == KILL ]]; then sleep 6; fi
    signal_app $way
    if [[ $way != KILL ]]; then (( RC == 0 )) || fail "SIG$way: exit status $RC, not a clean quit"; fi
    GOT=$(saved_factory)
    [[ "$GOT" == $(( FACTORY + 1 )) ]] ||
        fail "SIG$way: factory preset $GOT saved, $(( FACTORY + 1 )) loaded before the signal"
    FACTORY=$GOT
    echo "SIG$way: the preset loaded ($FACTORY) was saved (exit status $RC)"
done
ls "$HOME/.config" | grep -v '^Vantrel$' | grep -vxF "$APP_NAME.settings" &&
    fail "files left beside the settings file"

# A number broken in the saved state: the processor refuses it.
saved_state_xml > "$WORK/state.xml"
grep -q '<PARAM id="lowGain" value="[^"]*"' "$WORK/state.xml" || fail "no lowGain in the saved state"
sed -i 's/\(<PARAM id="lowGain" value="[^"]*\)"/\1dB"/' "$WORK/state.xml"
store_state_xml "$WORK/state.xml"
cp "$WRAPPER_SETTINGS" "$WORK/refused-original"
BROKEN=$(state_value "$WRAPPER_SETTINGS")
open_app
COLOURS=$(status_colours)
shot refused-state
(( COLOURS > QUIET_COLOURS )) || fail "refused state: no status line message ($COLOURS colours, $QUIET_COLOURS quiet)"
cmp -s "$WORK/refused-original" "$WRAPPER_SETTINGS.refused" || fail "refused state: not kept aside whole"
sleep 4 # longer than the wait before a change is saved: nothing changed, nothing is
close_app
[[ "$(state_value "$WRAPPER_SETTINGS")" == "$BROKEN" ]] ||
    fail "refused state: written over after a close with nothing changed"
cmp -s "$WORK/refused-original" "$WRAPPER_SETTINGS.refused" || fail "refused state: the copy changed"
echo "refused state: kept aside, said (status strip colours $COLOURS), still in the file after a close"

check_app_log
echo "e2e quit: PASS"
