#!/usr/bin/env bash
# The test command: build everything, run the whole CTest suite, then the extra checks in
# scripts/ci.d (fuzzing, the Windows build under Wine, ...). Exits non-zero on any failure.
# JOBS=N limits the parallel build and test jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600 || status=1
for step in scripts/ci.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  bash "$step" || { echo "FAILED: $step"; status=1; }
done
exit $status
