#!/usr/bin/env bash
# Runs the OCR benchmark briefly and prints the service's time on a tooltip block and a ground
# label against Tesseract's own recognition of the same pixels, both on one thread. Only a failing
# or missing benchmark program fails this step.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
BENCH="$BUILD_DIR/bench/ocr/ocr_bench"
if [ ! -x "$BENCH" ]; then
  echo "42-bench-ocr: $BENCH is missing (build the tree first)"
  exit 1
fi
timeout 300 "$BENCH" --benchmark_min_time=0.3 --benchmark_enable_random_interleaving=true \
  --benchmark_filter='BM_(Tooltip|Label)_(Cached|Tesseract)'
