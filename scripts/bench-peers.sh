#!/bin/bash
# The chain's throughput beside the open peers, in one run on this machine: a gain stage plus
# the x42 digital peak limiter (Debian's x42-plugins, run by lilv-utils' lv2bench). Prints the
# multiple of real time of each, at 48 kHz stereo in 512-frame blocks. Usage:
#   scripts/bench-peers.sh [build dir with a Release qd_bench, default build/rel]
# lv2bench feeds its plugins silence and times by the wall clock; the chain plays a song-like
# programme and is timed by CPU time: a rough comparison, not a like-for-like one.
set -euo pipefail
bench="${1:-build/rel}/qd_bench"
frames=960000 # 20 s at 48 kHz
uptime
if command -v lv2bench > /dev/null && lv2ls 2> /dev/null | grep -q 'gareus.org/oss/lv2/dpl#stereo'; then
    total=0
    for uri in http://gareus.org/oss/lv2/balance 'http://gareus.org/oss/lv2/dpl#stereo'; do
        # lv2bench times by the wall clock: the best of five runs on a busy machine.
        seconds=$(for run in 1 2 3 4 5; do lv2bench -b 512 -n "$frames" "$uri" 2> /dev/null; done |
            awk -v u="$uri" '$2 == u && (best == "" || $1 < best) { best = $1 } END { print best }')
        echo "peer $uri: $(awk -v s="$seconds" -v f="$frames" 'BEGIN { printf "%.0fx real time", f / 48000 / s }')"
        total=$(awk -v a="$total" -v s="$seconds" 'BEGIN { print a + s }')
    done
    echo "peers gain + limiter: $(awk -v s="$total" -v f="$frames" 'BEGIN { printf "%.0fx real time", f / 48000 / s }')"
else
    echo "peers not installed (apt-get install x42-plugins lilv-utils); the chain's figures only"
fi
"$bench" --benchmark_filter='BM_ChainThroughput' --benchmark_min_time=1 2> /dev/null | grep '^BM_'
