#!/usr/bin/env bash
# The layering check: the targets of the build keep to the layers of cmake/layers.txt (no cycle,
# nothing used from a layer below, every target in its own folder).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/compile_commands.json" ] || { echo "10-layers: configure $BUILD_DIR first (scripts/build.sh)"; exit 1; }
out="$BUILD_DIR/layers"
rm -rf "$out"
mkdir -p "$out"
cmake --graphviz="$out/targets.dot" "$BUILD_DIR" >"$out/cmake.log" 2>&1 || { cat "$out/cmake.log"; exit 1; }
python3 scripts/check_layers.py --root . --dot "$out/targets.dot" --compile-commands "$BUILD_DIR/compile_commands.json"
