#!/usr/bin/env bash
# Runs the helper benchmark briefly (closest-name lookup, colour filter) and prints its ratios
# against the bare calls doing the same work. Only a failing or missing program fails this step.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/misc/misc_bench"
if [ ! -x "$BENCH" ]; then
  echo "43-bench-misc: $BENCH is missing (build the tree first)"
  exit 1
fi
timeout 300 "$BENCH" --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true
