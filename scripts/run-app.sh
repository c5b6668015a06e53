#!/usr/bin/env bash
# Installs what is missing, builds the stand-alone application and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# Said before a long build: the application opens a window, so it needs a display.
if [[ -z "${DISPLAY:-}" ]]; then
    echo "QUOR DAZURE needs a display: run this from a desktop session (DISPLAY is not set)." >&2
    echo "Without one, scripts/screenshot.sh starts it under its own virtual X server." >&2
    exit 1
fi
.ci/install-deps
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
BUILD_DIR=${BUILD_DIR:-build/app}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DQD_BUILD_TESTS=OFF -DQD_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)" --target QuorDazure_Standalone
exec "$BUILD_DIR/QuorDazure_artefacts/${BUILD_TYPE:-Release}/Standalone/QUOR DAZURE" "$@"
