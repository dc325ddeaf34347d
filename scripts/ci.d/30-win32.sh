#!/usr/bin/env bash
# The Windows back end: cross-compiled with mingw-w64 (platform layer and its tests only) and
# tested under Wine inside a private Xvfb display and a throw-away Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR=${WIN32_BUILD_DIR:-build-win32}
JOBS=${WIN32_JOBS:-4}

for tool in x86_64-w64-mingw32-g++-posix Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "30-win32: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || { echo "30-win32: wine64 is missing"; exit 1; }

echo "30-win32: building in $BUILD_DIR"
timeout 300 cmake -S . -B "$BUILD_DIR" -G Ninja -DGRINDLE_PLATFORM_ONLY=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
timeout 900 cmake --build "$BUILD_DIR" --parallel "$JOBS"

scratch=$(mktemp -d /tmp/grindle-win32.XXXXXX)
xvfb_pid=""
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then timeout 20 wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display number of its own, well away from the ones other tests pick.
for n in $(seq 170 199); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  export DISPLAY=":$n"
  # The display is ours only when our server holds its lock file: another job may have taken
  # the number between the check above and the start, and its server would answer xdpyinfo.
  if timeout 10 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done' && kill -0 "$xvfb_pid" 2>/dev/null &&
     [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
    break
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "30-win32: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }

export WINEPREFIX="$scratch/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="  # no Mono or Gecko installer prompts
export WINEARCH=win64
echo "30-win32: making the Wine prefix on $DISPLAY"
timeout 180 wineboot -i >"$scratch/wineboot.log" 2>&1 || { echo "30-win32: wineboot failed"; cat "$scratch/wineboot.log"; exit 1; }

echo "30-win32: running the tests under Wine"
timeout 300 ctest --test-dir "$BUILD_DIR" -L win32 --output-on-failure --timeout 240
