#!/bin/bash
# Runs the test binary's on-screen tests (real windows, real X input through xdotool) under a
# private virtual X server. Usage: xvfb_gtest.sh <qd_tests> <gtest filter> [work-dir]
set -euo pipefail

TESTS=$(realpath "$1")
FILTER=$2
WORK=${3:-$(mktemp -d)}
rm -rf "$WORK" && mkdir -p "$WORK"
WORK=$(realpath "$WORK")

XVFB_PID=""
cleanup() {
    if [[ -n "$XVFB_PID" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
trap cleanup EXIT

for tool in Xvfb xdotool xprop; do
    command -v $tool > /dev/null || { echo "$tool is missing (.ci/install-deps installs it)" >&2; exit 1; }
done

exec 3> "$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do [[ -s "$WORK/display" ]] && break; sleep 0.1; done
[[ -s "$WORK/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$WORK/display")"
# With no window manager the server lacks the window manager's atoms, which the framework
# uses unguarded when it makes a window (X error BadAtom). Naming each once creates it;
# -noreset keeps them after xprop leaves.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE; do
    xprop -root -format QD_ATOM 32a -set QD_ATOM "$atom"
done
xprop -root -remove QD_ATOM
export QD_REQUIRE_DISPLAY=1
"$TESTS" --gtest_filter="$FILTER"
