#!/bin/bash
# The chain's throughput beside the open peers, in one run of a Release qd_bench pinned to one
# core: BM_PeerThroughput plays the song BM_ChainThroughput plays (48 kHz stereo, 512-frame
# blocks) through a gain stage plus the x42 digital peak limiter, and through the LSP limiter,
# loaded through lilv; both are timed by CPU time. Prints one table of multiples of real time,
# the median of the repetitions (interleaved at random, so a change in the machine's load falls on
# every case alike) with their spread, the load average before and after, and the
# default chain's figure over gain + x42-dpl's. Usage:
#   scripts/bench-peers.sh [build dir with a Release qd_bench, default build/rel] [core, default 1]
# Environment: REPETITIONS (default 5), MIN_TIME seconds per repetition (default 1).
# A peer that is not installed (apt-get install liblilv-dev x42-plugins lsp-plugins-lv2, then
# configure again) has no row.
set -euo pipefail
build="${1:-build/rel}"
core="${2:-1}"
repetitions="${REPETITIONS:-5}"
bench="$build/qd_bench"
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2> /dev/null; then
    echo "warning: $build is not a Release build; its figures mean little" >&2
fi
result=$(mktemp)
trap 'rm -f "$result"' EXIT
before=$(cut -d' ' -f1-3 /proc/loadavg)
# Errors (a peer not installed, or one that did not limit the song) go to the console output.
taskset -c "$core" "$bench" --benchmark_filter='BM_(Chain|Peer)Throughput' \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_min_time="${MIN_TIME:-1}" --benchmark_out="$result" --benchmark_out_format=json 2> /dev/null |
    { grep 'ERROR OCCURRED' || true; } | sort -u
after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$result" "$core" "$repetitions" "$before" "$after" << 'EOF'
import json, sys

path, core, repetitions, before, after = sys.argv[1:]
runs = {}
for run in json.load(open(path))["benchmarks"]:
    if run.get("run_type") == "aggregate" and run["aggregate_name"] in ("median", "cv"):
        runs.setdefault(run["run_name"], {})[run["aggregate_name"]] = run
rows = [
    ("peer gain + x42-dpl", "BM_PeerThroughput/gain_x42_dpl"),
    ("peer gain + LSP limiter", "BM_PeerThroughput/gain_lsp_limiter"),
    ("peer x42-dpl alone (its input gain)", "BM_PeerThroughput/x42_dpl"),
    ("peer LSP limiter alone (its input gain)", "BM_PeerThroughput/lsp_limiter"),
    ("peer gain stage alone", "BM_PeerThroughput/gain"),
    ("ours: limiter only", "BM_ChainThroughput/0"),
    ("ours: default chain", "BM_ChainThroughput/1"),
    ("ours: every module on", "BM_ChainThroughput/2"),
]
print(f"x real time on core {core}, 48 kHz stereo, 512-frame blocks, CPU time; median of {repetitions} (cv)")
for title, name in rows:
    if name in runs:
        run = runs[name]
        median = run["median"]["x_realtime"]
        cv = run["cv"]["x_realtime"] * 100 if "cv" in run else float("nan")
        print(f"  {title:<42} {median:8.1f}   ({cv:.1f} %)")
print(f"load average (1, 5, 15 min): before {before}, after {after}")
peer, ours = "BM_PeerThroughput/gain_x42_dpl", "BM_ChainThroughput/1"
if peer in runs and ours in runs:
    ratio = runs[ours]["median"]["x_realtime"] / runs[peer]["median"]["x_realtime"]
    print(f"default chain / (gain + x42-dpl): {ratio:.2f}")
EOF
