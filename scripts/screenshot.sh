#!/usr/bin/env bash
# Starts the stand-alone application under its own virtual X server with a private HOME,
# takes a screenshot of the screen and stops everything it started, by process id.
#
#   scripts/screenshot.sh [app] [out.png]
#   QD_SKIN=quor|space  QD_SCALE=0.7..1.75  QD_DELAY=seconds  QD_SCREEN=WxHxD
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"

# Default: the newest application built in any build folder of this checkout.
newest=$(ls -t "$root"/build/*/QuorDazure_artefacts/*/Standalone/"QUOR DAZURE" 2>/dev/null | head -n1 || true)
APP=${1:-$newest}
out=${2:-$root/build/screenshot.png}
delay=${QD_DELAY:-5}

[[ -x "$APP" ]] || { echo "no application at: $APP" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 2; }
command -v import >/dev/null || { echo "ImageMagick import is missing" >&2; exit 2; }

use_work_dir "$(mktemp -d /tmp/qd-shot-XXXXXX)"
trap 'cleanup; rm -rf "$WORK"' EXIT
start_xvfb "${QD_SCREEN:-1280x800x24}"

# The editor's own settings: skin and window scale.
private_home
export JACK_NO_START_SERVER=1
skin_value=1
[[ "${QD_SKIN:-space}" == quor ]] && skin_value=0
write_properties "$EDITOR_SETTINGS" skin=$skin_value scale="${QD_SCALE:-1.0}"

start_app
sleep "$delay"
app_closed && { echo "the application exited early:" >&2; cat "$WORK/app.log" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "$out"
