#!/bin/bash
# The editor's settings file as a user may find it at start-up, in the real application under a
# private virtual X server. With files the guarded reader refuses (a processing instruction in the
# root, bytes on which the framework's parser reads past its buffer, nesting far too deep) or that hold a value that is no
# number (scale = nan), the window shows as quickly as with a good file (at most one second
# later), at the default size, with a message on the status line, and the file is left as it was.
# Usage: e2e_settings.sh <app binary> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

APP=$(realpath "$1")
use_work_dir "${2:-}"

need_tools Xvfb xdotool xprop import python3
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
PY
[[ $(stat -c %s "$WORK/files/instruction") == 34 && $(stat -c %s "$WORK/files/overread") == 228 ]] ||
    fail "the bad files are not the sizes meant"

now_ms() { date +%s%3N; }

# The status line's strip on the DAZURE page (design units at 100 %), as text pixels: the number
# of distinct colours in it.
status_colours() {
    import -window root -crop 360x18+$(( EX + 280 ))+$(( EY + 76 )) -depth 8 txt:- 2> /dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | sort -u | wc -l
}

# Starts the application on the settings file in place; sets STARTED_MS (time to the window),
# WINDOW (its size) and COLOURS (of the status strip), then quits it.
run_with() { # name
    local t0
    t0=$(now_ms)
    start_app
    wait_for 30 xdotool search --onlyvisible --name "^$APP_NAME\$" || fail "$1: no window (the editor never opened)"
    STARTED_MS=$(( $(now_ms) - t0 ))
    WIN=$(xdotool search --onlyvisible --name "^$APP_NAME\$" | head -n1)
    sleep 1.5 # the first ticks of the pages' timers draw the status line
    locate_editor > /dev/null
    WINDOW="$WIDTH x $HEIGHT"
    COLOURS=$(status_colours)
    shot "$1"
    stop_pid "$APP_PID" TERM
    echo "$1: window $WINDOW after $STARTED_MS ms, status strip colours $COLOURS"
}

# A good file first: its start-up time and its (empty) status strip are the reference.
write_properties "$EDITOR_SETTINGS" skin=1 scale=1.0 masterDisplay=1
run_with good
GOOD_MS=$STARTED_MS GOOD_WINDOW=$WINDOW GOOD_COLOURS=$COLOURS

for name in instruction overread deep nan; do
    cp "$WORK/files/$name" "$EDITOR_SETTINGS"
    run_with "$name"
    (( STARTED_MS <= GOOD_MS + 1000 )) || fail "$name: the window took $STARTED_MS ms (good file: $GOOD_MS ms)"
    [[ "$WINDOW" == "$GOOD_WINDOW" ]] || fail "$name: window $WINDOW, not the default size $GOOD_WINDOW"
    (( COLOURS > GOOD_COLOURS )) || fail "$name: no status line message ($COLOURS colours, good file $GOOD_COLOURS)"
    cmp -s "$WORK/files/$name" "$EDITOR_SETTINGS" || fail "$name: the settings file was rewritten"
done

check_app_log
echo "e2e settings: PASS"
