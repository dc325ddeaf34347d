#!/usr/bin/env bash
# Runs the template-search benchmark briefly and prints its ratios against OpenCV's matchTemplate
# on the same pixels. Timings on a shared machine are noisy, so only a failing or missing
# benchmark program fails this step. Repetitions of the bare calls and of the searches are
# interleaved at random so that a change of load on the machine falls on both alike.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/template_finder/bench_template_finder"
if [ ! -x "$BENCH" ]; then
  echo "40-bench-template-finder: $BENCH is missing (build the tree first)"
  exit 1
fi
timeout 300 "$BENCH" --benchmark_min_time=0.1 --benchmark_enable_random_interleaving=true \
  --benchmark_filter='BM_(Raw|Search|SearchFrame|SearchAll|SearchAllFrame|SearchColour|SearchColourFrame)_|BM_FourObjectChecks'
