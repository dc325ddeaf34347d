#!/usr/bin/env bash
# Runs the capture benchmark briefly on a private Xvfb and prints its ratios against the bare XShm
# calls: a capture into a frame, and a health-monitor pass (capture and two region means). Only
# a failing or missing benchmark program fails this step; the bare calls and the measured paths
# are interleaved at random so that a change of load falls on both alike.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/capture/bench_capture"
if [ ! -x "$BENCH" ]; then
  echo "41-bench-capture: $BENCH is missing (build the tree first)"
  exit 1
fi
timeout 300 "$BENCH" --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
  --benchmark_filter='BM_(Bare_|Backend_Capture/|Screen_)'
