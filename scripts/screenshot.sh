#!/usr/bin/env bash
# Starts the stand-alone application under its own virtual X server with a private HOME,
# takes a screenshot of the screen and stops everything it started, by process id.
#
#   scripts/screenshot.sh [app] [out.png]
#   QD_SKIN=quor|space  QD_SCALE=0.7..1.75  QD_DELAY=seconds  QD_SCREEN=WxHxD
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# Default: the newest application built in any build folder of this checkout.
newest=$(ls -t "$root"/build/*/QuorDazure_artefacts/*/Standalone/"QUOR DAZURE" 2>/dev/null | head -n1 || true)
app=${1:-$newest}
out=${2:-$root/build/screenshot.png}
screen=${QD_SCREEN:-1280x800x24}
delay=${QD_DELAY:-5}

[[ -x "$app" ]] || { echo "no application at: $app" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 2; }
command -v import >/dev/null || { echo "ImageMagick import is missing" >&2; exit 2; }

display=""
for n in $(seq 91 160); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 2; }

home=$(mktemp -d /tmp/qd-shot-home-XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

# The editor's own settings: skin and window scale.
settings_dir="$home/.config/Vantrel"
mkdir -p "$settings_dir"
skin_value=1
[[ "${QD_SKIN:-space}" == quor ]] && skin_value=0
cat > "$settings_dir/QUOR DAZURE.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="skin" val="$skin_value"/>
  <VALUE name="scale" val="${QD_SCALE:-1.0}"/>
</PROPERTIES>
XML

Xvfb ":$display" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X$display ]] && break
    sleep 0.1
done
[[ -e /tmp/.X11-unix/X$display ]] || { echo "Xvfb did not start" >&2; exit 1; }

HOME="$home" DISPLAY=":$display" JACK_NO_START_SERVER=1 XDG_CONFIG_HOME="$home/.config" \
    "$app" >"$home/app.log" 2>&1 &
app_pid=$!
sleep "$delay"
kill -0 "$app_pid" 2>/dev/null || { echo "the application exited early:" >&2; cat "$home/app.log" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
DISPLAY=":$display" import -window root "$out"
echo "$out"
