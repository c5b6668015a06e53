#!/bin/bash
# The settings files as a user may find them at start-up, in the real application under a private
# virtual X server.
#  - The editor's file: with files the guarded reader refuses (a processing instruction in the
#    root, bytes on which the framework's parser reads past its buffer, nesting far too deep) or
#    that hold a value that is no number (scale = nan), the window shows as quickly as with a good
#    file (at most one second later), at the default size, with a message on the status line, and
#    the file is kept aside whole as "<name>.refused" (a file partly used stays as it was too).
#  - The application's own file (device set-up, saved state): the same bad files, and one with a
#    broken saved state, open as quickly, with a status line message; the file is kept aside
#    whole as "<name>.refused" and a clean one written in its place.
#  - A good application file: the device set-up (JACK) and the processor's state it holds are
#    used, and saved again on closing.
# Usage: e2e_settings.sh <app binary> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
use_work_dir "${2:-}"

need_tools jackd Xvfb xdotool xprop import python3
on_failure() { shot failure; tail -n 40 "$WORK/app.log" >&2 || true; }

start_xvfb
private_home
export JACK_NO_START_SERVER=1
mkdir -p "$WORK/files"

python3 - "$WORK/files" <<'PY'
import os, sys
d = sys.argv[1]
def put(name, data):
    open(os.path.join(d, name), "wb").write(data)
# A processing instruction and one more character inside the root: 34 bytes.
put("instruction", b"<PROPERTIES><?xml ?>x</PROPERTIES>")
# 228 bytes on which the framework's parser reads past the end of its buffer (found by fuzzing
# it): a tag that looks like a header, bytes that are no UTF-8 in an open quoted value.
put("overread", b'<?x\xdal ' + b"n" * 115 +
    b'="1?xml version="1.0" encoding="UTF-8"?> <PARAMS program="3" factory="77" presetName="' +
    b"\xff" * 9 + b'0" enco300\xff\xff')
# Nesting far beyond what a recursive parser's stack holds, in less than the size limit.
put("deep", b"<PROPERTIES>" + b"<a>" * 100000 + b"</a>" * 100000 + b"</PROPERTIES>")
put("nan", b'<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="scale" val="nan"/>\n'
           b'  <VALUE name="masterDisplay" val="1"/>\n</PROPERTIES>\n')
# A saved state whose size the framework's decoder would trust (a negative one asks for all
# memory), and a window position that is no number.
put("state", b'<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="-1.AAAA"/>\n'
             b'  <VALUE name="windowX" val="nan"/>\n</PROPERTIES>\n')
PY
[[ $(stat -c %s "$WORK/files/instruction") == 34 && $(stat -c %s "$WORK/files/overread") == 228 ]] ||
    fail "the bad files are not the sizes meant"

now_ms() { date +%s%3N; }

# The status line's strip on the DAZURE page (design units at 100 %) shows something else than
# with the good file. With no sound server every run's line says that no audio device was
# found, unless a message about the settings takes its place.
strip_differs() { # name
    (( $($PIXELS differ "$WORK/good.png" "$WORK/$1.png" $STRIP 24) > 20 ))
}

# Starts the application on the settings files in place; sets STARTED_MS (time to the window),
# WINDOW (its size) and STRIP (the status strip's place), then stops it with a signal (TERM by
# default; either quits as a user's quit does, writing the application's settings).
run_with() { # name [signal]
    local t0
    t0=$(now_ms)
    start_app
    wait_for 30 xdotool search --onlyvisible --name "^$APP_NAME\$" || fail "$1: no window (the editor never opened)"
    STARTED_MS=$(( $(now_ms) - t0 ))
    WIN=$(xdotool search --onlyvisible --name "^$APP_NAME\$" | head -n1)
    sleep 1.5 # the first ticks of the pages' timers draw the status line
    locate_editor > /dev/null
    WINDOW="$WIDTH x $HEIGHT"
    STRIP="$(( EX + 280 )) $(( EY + 76 )) 360 18"
    shot "$1"
    stop_pid "$APP_PID" "${2:-TERM}"
    echo "$1: window $WINDOW after $STARTED_MS ms"
}

# A good file first: its start-up time and its status strip are the reference.
write_properties "$EDITOR_SETTINGS" skin=1 scale=1.0 masterDisplay=1
run_with good
GOOD_MS=$STARTED_MS GOOD_WINDOW=$WINDOW

for name in instruction overread deep nan; do
    rm -f "$EDITOR_SETTINGS.refused"
    cp "$WORK/files/$name" "$EDITOR_SETTINGS"
    run_with "$name"
    (( STARTED_MS <= GOOD_MS + 1000 )) || fail "$name: the window took $STARTED_MS ms (good file: $GOOD_MS ms)"
    [[ "$WINDOW" == "$GOOD_WINDOW" ]] || fail "$name: window $WINDOW, not the default size $GOOD_WINDOW"
    strip_differs "$name" || fail "$name: no status line message (the same strip as the good file's)"
    cmp -s "$WORK/files/$name" "$EDITOR_SETTINGS.refused" || fail "$name: the settings file was not kept aside whole"
    if [[ -e "$EDITOR_SETTINGS" ]]; then
        cmp -s "$WORK/files/$name" "$EDITOR_SETTINGS" || fail "$name: the settings file was rewritten"
    fi
done
rm -f "$EDITOR_SETTINGS.refused"

# ---- The application's own settings file ------------------------------------------------------

write_properties "$EDITOR_SETTINGS" skin=1 scale=1.0 masterDisplay=1
for name in instruction overread deep state; do
    rm -f "$WRAPPER_SETTINGS" "$WRAPPER_SETTINGS.refused"
    cp "$WORK/files/$name" "$WRAPPER_SETTINGS"
    run_with "app-$name" INT
    (( STARTED_MS <= GOOD_MS + 1000 )) || fail "app $name: the window took $STARTED_MS ms (good file: $GOOD_MS ms)"
    [[ "$WINDOW" == "$GOOD_WINDOW" ]] || fail "app $name: window $WINDOW, not the default size $GOOD_WINDOW"
    strip_differs "app-$name" || fail "app $name: no status line message (the same strip as the good file's)"
    cmp -s "$WORK/files/$name" "$WRAPPER_SETTINGS.refused" || fail "app $name: the file was not kept aside whole"
    grep -q "<PROPERTIES>" "$WRAPPER_SETTINGS" || fail "app $name: no clean settings file written in its place"
    ! grep -q 'name="filterState" val="-1' "$WRAPPER_SETTINGS" || fail "app $name: the broken state was written back"
done
# What it wrote in place of the last one (no device was open) opens with no message.
rm -f "$WRAPPER_SETTINGS.refused"
run_with app-written INT
! strip_differs app-written || fail "app: its own settings file gave a status line message"
[[ ! -e "$WRAPPER_SETTINGS.refused" ]] || fail "app: its own settings file was refused"

# A good file: the application plays through the JACK server it names, and the state it holds
# (one parameter moved) is what the processor starts with, as the state saved on closing shows.
unset JACK_NO_START_SERVER
start_jack settings

run_good() { # label
    start_app
    wait_for_jack_ports 30 || fail "$1: not playing through JACK (the device set-up was not used)"
    wait_for_window 30
    sleep 1.5
    close_app
    local setup
    setup=$(tr -s ' \n' ' ' < "$WRAPPER_SETTINGS" | grep -o '<DEVICESETUP [^>]*>' || true)
    [[ "$setup" == *'deviceType="JACK"'* && "$setup" == *"audioDeviceRate=\"$RATE"* ]] ||
        fail "$1: the device set-up was not saved (${setup:-none})"
    [[ ! -e "$WRAPPER_SETTINGS.refused" ]] || fail "$1: the good file was refused"
}

write_jack_settings
run_good first
# The saved state with lowGain at 4.5 dB.
saved_state_xml | sed 's/\(<PARAM id="lowGain" value="\)[^"]*"/\14.5"/' > "$WORK/state.xml"
grep -q '<PARAM id="lowGain" value="4.5"' "$WORK/state.xml" || fail "no lowGain in the saved state"
store_state_xml "$WORK/state.xml"
run_good second
LOW_GAIN=$(saved_param lowGain)
awk -v v="$LOW_GAIN" 'BEGIN { exit !(v > 4.49 && v < 4.51) }' ||
    fail "the state was not restored (lowGain saved as $LOW_GAIN, 4.5 in the file)"
echo "good file: played through JACK, lowGain $LOW_GAIN restored and saved again"

check_app_log
echo "e2e settings: PASS"
