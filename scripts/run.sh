#!/usr/bin/env bash
# The main job: build and start grindle on the example configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR/src/entry/grindle" "$@"
