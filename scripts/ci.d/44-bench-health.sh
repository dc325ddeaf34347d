#!/usr/bin/env bash
# Runs the health-monitor benchmark briefly on a private Xvfb and prints one monitor pass against
# a raw capture plus the means of the regions it reads. Only a failing or missing benchmark
# program fails this step.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/health/bench_health"
if [ ! -x "$BENCH" ]; then
  echo "44-bench-health: $BENCH is missing (build the tree first)"
  exit 1
fi
timeout 300 "$BENCH" --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true
