# Start-up shared by the end-to-end scripts: a work folder, a private JACK server (dummy
# back-end), a private virtual X server, a private HOME with the application's settings, the
# application and its window. Source it after `set -euo pipefail`. Everything started through
# it is stopped by process id when the script exits, newest first.

APP_NAME="QUOR DAZURE"
# The private JACK server's sample rate and period, which the application is set to use.
RATE=48000
PERIOD=256

# ---- Processes --------------------------------------------------------------------------------

PIDS=()
track() { PIDS+=("$1"); } # pid

# Interrupt first (the application quits cleanly and reports leaks), kill after 5 s.
stop_pid() { # pid [signal]
    local pid=$1 i
    kill -"${2:-INT}" "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for i in "${!PIDS[@]}"; do [[ "${PIDS[i]}" == "$pid" ]] && unset 'PIDS[i]'; done
    PIDS=("${PIDS[@]}")
}

cleanup() {
    local i
    for (( i=${#PIDS[@]}-1; i>=0; i-- )); do stop_pid "${PIDS[i]}"; done
    PIDS=()
}
trap cleanup EXIT

# A script may define on_failure (a screenshot, a log) to run before it stops.
fail() {
    if declare -F on_failure > /dev/null; then on_failure || true; fi
    echo "FAIL: $*" >&2
    exit 1
}

need_tools() { # tool...
    local tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null || { echo "$tool is missing (.ci/install-deps installs it)" >&2; exit 1; }
    done
}

# A client that cannot reach its server can hang; no query waits longer than 5 s.
jack_lsp() { timeout 5 jack_lsp "$@"; }
export -f jack_lsp

wait_for() { # seconds command...
    local t=$(( $1 * 10 )); shift
    until "$@" > /dev/null 2>&1; do
        t=$(( t - 1 )); if (( t <= 0 )); then echo "timed out waiting for: $*" >&2; return 1; fi
        sleep 0.1
    done
}

# Sets WORK to an emptied folder: the one given, else a new temporary one.
use_work_dir() { # [dir]
    WORK=${1:-$(mktemp -d)}
    rm -rf "$WORK" && mkdir -p "$WORK"
    WORK=$(realpath "$WORK")
}

# ---- Servers --------------------------------------------------------------------------------

# A JACK server of this run only, at RATE and PERIOD; the application's default JACK server is
# this one. JACK keeps at most 8 servers in its shared registry and frees the entry of a server
# that died only when a server of the same name registers again, so a killed run must not leave
# a name nobody uses again: servers take one of 8 names, each held by a lock while in use.
start_jack() { # label (for the logs)
    local slot lock
    for slot in 0 1 2 3 4 5 6 7; do
        exec {lock}> "${TMPDIR:-/tmp}/qd-e2e-jack-$slot.lock"
        if flock -n "$lock"; then break; fi
        exec {lock}>&-
        lock=
    done
    [[ -n "$lock" ]] || { echo "every JACK server name is in use" >&2; exit 1; }
    echo "JACK server qd-e2e-$slot for $1" >&2
    export JACK_DEFAULT_SERVER="qd-e2e-$slot"
    export JACK_NO_AUDIO_RESERVATION=1
    # A client must never start a second server of the same name while ours is coming up.
    export JACK_NO_START_SERVER=1
    # On a loaded machine a server may fail to come up; the log keeps every try.
    local try pid
    for try in 1 2 3; do
        jackd --no-realtime --sync --name "$JACK_DEFAULT_SERVER" -d dummy -r "$RATE" -p "$PERIOD" -C 2 -P 2 \
            >> "$WORK/jackd.log" 2>&1 &
        pid=$!
        track $pid
        if wait_for 10 jack_lsp; then return 0; fi
        echo "JACK server did not come up (try $try)" >&2
        stop_pid "$pid"
    done
    cat "$WORK/jackd.log" >&2
    return 1
}

# Xvfb on a free display, exported as DISPLAY; its process id in XVFB_PID.
start_xvfb() { # [screen WxHxD]
    exec 3> "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x900x24}" -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    track $XVFB_PID
    exec 3>&-
    wait_for 10 test -s "$WORK/display" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$WORK/display")"
    name_wm_atoms
}

# With no window manager the server lacks the window manager's atoms, which the framework uses
# unguarded when it makes a window (X error BadAtom). Naming each once creates it; -noreset
# keeps them after xprop leaves.
name_wm_atoms() {
    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE; do
        xprop -root -format QD_ATOM 32a -set QD_ATOM "$atom"
    done
    xprop -root -remove QD_ATOM
}

# ---- Private HOME and settings ----------------------------------------------------------------

# An empty HOME for this run: WRAPPER_SETTINGS is the stand-alone wrapper's file (device set-up,
# saved plug-in state), EDITOR_SETTINGS the editor's own (skin, scale, display).
private_home() { # [dir]
    export HOME=${1:-$WORK/home}
    unset XDG_CONFIG_HOME XDG_MUSIC_DIR
    rm -rf "$HOME" && mkdir -p "$HOME/.config/Vantrel"
    WRAPPER_SETTINGS="$HOME/.config/$APP_NAME.settings"
    EDITOR_SETTINGS="$HOME/.config/Vantrel/$APP_NAME.settings"
}

# The framework's properties file: one VALUE a name=value argument.
property_values() { # name=value...
    local pair
    for pair in "$@"; do printf '  <VALUE name="%s" val="%s"/>\n' "${pair%%=*}" "${pair#*=}"; done
}
write_properties() { # file name=value...
    local file=$1; shift
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
        property_values "$@"
        printf '</PROPERTIES>\n'
    } > "$file"
}

# The wrapper plays through JACK at RATE and PERIOD with its input not muted.
write_jack_settings() { # [name=value...]
    cat > "$WRAPPER_SETTINGS" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioInputDeviceName="system" audioOutputDeviceName="system"
                 audioDeviceRate="$RATE" audioDeviceBufferSize="$PERIOD"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
$(property_values "$@")
</PROPERTIES>
XML
}

# The plug-in state the wrapper saved, as XML: the framework's own base64, then its binary XML
# wrapper.
saved_state_xml() {
    python3 - "$WRAPPER_SETTINGS" <<'PY'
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
# Puts the XML of a file in place of the saved plug-in state, in the same forms.
store_state_xml() { # xml-file
    python3 - "$WRAPPER_SETTINGS" "$1" <<'PY'
import re, struct, sys
path = sys.argv[1]
text = open(path).read()
body = open(sys.argv[2]).read().rstrip("\n").encode()
data = b"VC2!" + struct.pack('<I', len(body)) + body + b"\0"
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
chars = []
for i in range((len(data) * 8 + 5) // 6):
    v = 0
    for b in range(6):
        pos = i * 6 + b
        if pos // 8 < len(data) and (data[pos // 8] >> (pos % 8)) & 1:
            v |= 1 << b
    chars.append(table[v])
encoded = "%d.%s" % (len(data), "".join(chars))
text, count = re.subn(r'(name="filterState" val=")[^"]*"', lambda m: m.group(1) + encoded + '"', text)
assert count == 1, "no saved state to replace"
open(path, "w").write(text)
PY
}
saved_param() { # id
    saved_state_xml | grep -o "<PARAM id=\"$1\" value=\"[^\"]*\"" | sed 's/.*value="\([^"]*\)"/\1/'
}

# ---- The application ----------------------------------------------------------------------------

# Starts the application (APP) in the background, its output appended to $WORK/app.log.
start_app() {
    "$APP" >> "$WORK/app.log" 2>&1 &
    APP_PID=$!
    track $APP_PID
}

wait_for_jack_ports() { # seconds
    wait_for "$1" bash -c "jack_lsp | grep -qx '$APP_NAME:out_2'"
}

# Sets WIN to the application's visible window.
wait_for_window() { # seconds
    wait_for "$1" xdotool search --onlyvisible --name "^$APP_NAME\$" || {
        cat "$WORK/app.log" >&2
        fail "no application window"
    }
    WIN=$(xdotool search --onlyvisible --name "^$APP_NAME\$" | head -n1)
}

# Reads the window's geometry (X, Y, WIDTH, HEIGHT) and sets EX, EY to the editor's top-left
# corner: the editor (1000 x 640 at scale 1) fills the bottom of the window, centred inside an
# even border (BORDER) under the framework's title bar.
locate_editor() {
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    BORDER=$(( (WIDTH - 1000) / 2 ))
    EX=$(( X + BORDER ))
    EY=$(( Y + HEIGHT - BORDER - 640 ))
    echo "window $WIDTH x $HEIGHT at $X,$Y; editor at $EX,$EY"
}

app_closed() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Closes the application with the title bar's close button (at the right end); a loaded machine
# sometimes loses the click, so up to three.
close_app() {
    local attempt
    locate_editor > /dev/null
    for attempt in 1 2 3; do
        xdotool mousemove --sync $(( X + WIDTH - BORDER - 15 )) $(( Y + BORDER + 13 ))
        sleep 0.5
        xdotool mousedown 1
        sleep 2
        xdotool mouseup 1
        if wait_for 15 app_closed; then return 0; fi
        echo "close click $attempt not taken"
    done
    fail "the application did not close"
}

# The status line's strip on the DAZURE page (design units at 100 %), as text pixels: the number
# of distinct colours in it.
status_colours() {
    import -window root -crop 360x18+$(( EX + 280 ))+$(( EY + 76 )) -depth 8 txt:- 2> /dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | sort -u | wc -l
}

# A picture of the whole screen in the work folder, when ImageMagick is there.
shot() { # name
    if command -v import > /dev/null; then import -window root "$WORK/$1.png" 2> /dev/null || true; fi
}

# Fails when the application's log holds an assertion or a leak. One framework complaint is let
# through: JACK counts only connected ports as active, so while a client connects or drops our
# two ports one at a time the framework asks the stereo-only processor for one channel, asserts
# in setPlayConfigDetails (juce_AudioProcessor.cpp:349-362 of this framework) and keeps it stereo.
check_app_log() {
    if grep -E "JUCE Assertion failure|Leaked objects detected" "$WORK/app.log" |
        grep -vE "juce_AudioProcessor\.cpp:(349|355|359|362)\b"; then
        fail "the application reported the lines above"
    fi
}

# ---- Pixels: waiting for what the application shows ------------------------------------------

PIXELS="python3 $(dirname "$(realpath "${BASH_SOURCE[0]}")")/scene_pixels.py"

# A new shot of the screen, "now" in the work folder; with the previous one kept as "last".
shoot_now() {
    [[ -f "$WORK/now.png" ]] && mv -f "$WORK/now.png" "$WORK/last.png"
    import -window root "$WORK/now.png"
}
# True when the rectangle of a new shot differs from the same rectangle of a reference shot
# (more than 20 pixels a channel apart by more than 24).
screen_differs() { # reference-shot x y w h
    shoot_now &&
        (( $($PIXELS differ "$WORK/$1.png" "$WORK/now.png" "$2" "$3" "$4" "$5" 24) > 20 ))
}
# True when the rectangle shows the same in two shots in a row: drawn, and not changing.
screen_steady() { # x y w h
    shoot_now && shoot_now &&
        (( $($PIXELS differ "$WORK/last.png" "$WORK/now.png" "$1" "$2" "$3" "$4" 24) <= 20 ))
}
