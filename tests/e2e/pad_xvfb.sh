#!/bin/bash
# The pad in the real application under Xvfb, worked with real input (xdotool): the PAD key
# opens the panel, a drag on the pad with HOLD on moves its X and Y targets, and DRIVE moves
# them by itself. Each check reads the plug-in state the wrapper saves when its window closes.
# Usage: pad_xvfb.sh <app binary> [work-dir]
set -euo pipefail

APP=$(realpath "$1")
WORK=${2:-$(mktemp -d)}
rm -rf "$WORK" && mkdir -p "$WORK"
WORK=$(realpath "$WORK")

PIDS=()
cleanup() {
    local i
    for (( i=${#PIDS[@]}-1; i>=0; i-- )); do
        kill "${PIDS[i]}" 2>/dev/null || true
        wait "${PIDS[i]}" 2>/dev/null || true
    done
    PIDS=()
}
trap cleanup EXIT

display=""
for n in $(seq 161 230); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 1; }
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/.config/Vantrel"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="scale" val="1.0"/></PROPERTIES>\n' \
    > "$HOME_DIR/.config/Vantrel/QUOR DAZURE.settings"
STATE="$HOME_DIR/.config/QUOR DAZURE.settings"

# The saved plug-in state as XML: the framework's own base64, then its binary XML wrapper.
state_xml() {
    python3 - "$STATE" <<'PY'
import re, struct, sys
val = re.search(r'name="filterState" val="([^"]*)"', open(sys.argv[1]).read()).group(1)
size, enc = val.split('.', 1)
size, table = int(size), ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
out = bytearray(size)
for i, ch in enumerate(enc):
    v = table.index(ch)
    for b in range(6):
        pos = i * 6 + b
        if pos // 8 < size and (v >> b) & 1:
            out[pos // 8] |= 1 << (pos % 8)
n = struct.unpack('<II', out[:8])[1]
print(out[8:8 + n].decode())
PY
}
value_of() { state_xml | grep -o "<PARAM id=\"$1\" value=\"[^\"]*\"" | sed 's/.*value="\([^"]*\)"/\1/'; }
pad_attr() { state_xml | grep -o "<PAD [^>]*" | grep -o "$1=\"[^\"]*\"" | sed 's/.*="\(.*\)"/\1/'; }

APP_PID=""
start_app() {
    HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" JACK_NO_START_SERVER=1 "$APP" >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    PIDS+=($APP_PID)
    local window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name "^QUOR DAZURE$" 2>/dev/null | head -n1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || { echo "no application window" >&2; cat "$WORK/app.log" >&2; exit 1; }
    sleep 2
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The editor (1000 x 640 at scale 1) sits centred at the bottom of the window, inside its border.
    EX=$(( X + (WIDTH - 1000) / 2 ))
    EY=$(( Y + HEIGHT - 4 - 640 ))
    CLOSE_X=$(( X + WIDTH - 20 ))
    CLOSE_Y=$(( Y + 16 ))
}
click() { xdotool mousemove $(( EX + $1 )) $(( EY + $2 )) click 1; sleep 0.4; }
close_app() {
    # A loaded machine can lose a click: ask again, up to three times.
    for _ in 1 2 3; do
        xdotool mousemove "$CLOSE_X" "$CLOSE_Y" click 1
        for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$APP_PID" 2>/dev/null || break
    done
    if kill -0 "$APP_PID" 2>/dev/null; then echo "the application did not close" >&2; exit 1; fi
}
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. PAD key, HOLD, a drag from the middle of the pad up and right.
start_app
click 699 29                      # PAD key: the panel opens at (150, 316)
click 284 491                     # HOLD
xdotool mousemove $(( EX + 534 )) $(( EY + 481 )) mousedown 1
for i in $(seq 1 10); do xdotool mousemove $(( EX + 534 + 12 * i )) $(( EY + 481 - 9 * i )); sleep 0.05; done
sleep 0.3
xdotool mouseup 1
sleep 0.5
import -window root "$WORK/pad-after-drag.png" 2>/dev/null || true
close_app
low=$(value_of lowGain); high=$(value_of highGain)
echo "after the drag: lowGain $low dB, highGain $high dB, hold $(pad_attr hold)"
awk -v l="$low" -v h="$high" 'BEGIN { exit !(l > 5 && h > 5) }' || fail "the drag did not move the targets"
[[ "$(pad_attr hold)" == 1 ]] || fail "HOLD was not stored"

# 2. DRIVE for 10 s from there: the targets move by themselves.
start_app
click 699 29
click 774 373                     # DRIVE
sleep 10
import -window root "$WORK/pad-drive.png" 2>/dev/null || true
close_app
low2=$(value_of lowGain); high2=$(value_of highGain)
echo "after 10 s of DRIVE: lowGain $low2 dB, highGain $high2 dB, drive $(pad_attr drive)"
[[ "$(pad_attr drive)" == 1 ]] || fail "DRIVE was not stored"
[[ "$low2" != "$low" || "$high2" != "$high" ]] || fail "DRIVE moved nothing"
echo PASS
