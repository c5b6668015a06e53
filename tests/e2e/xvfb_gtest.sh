#!/bin/bash
# Runs the test binary's on-screen tests (real windows, real X input through xdotool) under a
# private virtual X server. Usage: xvfb_gtest.sh <qd_tests> <gtest filter> [work-dir]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"

TESTS=$(realpath "$1")
FILTER=$2
use_work_dir "${3:-}"

need_tools Xvfb xdotool xprop
start_xvfb
export QD_REQUIRE_DISPLAY=1
"$TESTS" --gtest_filter="$FILTER"
