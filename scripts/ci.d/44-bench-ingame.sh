#!/usr/bin/env bash
# Runs the skill-bar and player-bar benchmark briefly (charges, experience hover text, usable
# icon) and prints its ratios against the bare calls. Only a failing or missing program fails this
# step.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/ingame/ingame_bench"
if [ ! -x "$BENCH" ]; then
  echo "44-bench-ingame: $BENCH is missing (build the tree first)"
  exit 1
fi
timeout 300 "$BENCH" --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true
