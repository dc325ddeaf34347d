#!/usr/bin/env bash
# Faults around the grindle program, each on a copy of the example configuration (no automatic
# start, so the program waits for its hotkeys):
# - SIGTERM and SIGINT end it through its exit path (a log line, exit code 128 + the signal);
# - a second instance in the same folder stops with a clear message and exit code 1;
# - a log file that cannot be opened is reported on the console and the program goes on;
# - with an X server (Xvfb) that goes away, the program ends with code 1 and says why, no abort.
set -euo pipefail
exe=$1
config_src=$2
work=$(mktemp -d)
children=()
cleanup() {
  for p in "${children[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $1"; [ -n "${2:-}" ] && { echo "--- output"; cat "$2"; }; exit 1; }

prepare() {
  local dir=$1 platform=${2:-none}
  mkdir -p "$dir/config"
  cp "$config_src"/params.ini "$config_src"/game.ini "$config_src"/shop.ini "$config_src"/transmute.ini "$dir/config/"
  sed -i "s/^platform = sim/platform = $platform/" "$dir/config/params.ini"
}
# Waits up to 20 s for a text in a file.
wait_for() {
  for _ in $(seq 200); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# Waits up to 20 s for a process (a child of this shell) to end; sets rc to its exit code.
wait_end() {
  local pid=$1
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  set +e
  wait "$pid"
  rc=$?
  set -e
}

# --- stop signals -----------------------------------------------------------------------------
for sig in TERM INT; do
  prepare "$work/sig$sig"
  cd "$work/sig$sig"
  # Started from a non-interactive shell a background job ignores SIGINT; setsid gives it the
  # default dispositions back.
  setsid "$exe" </dev/null >console.txt 2>&1 &
  pid=$!
  children+=("$pid")
  wait_for console.txt "│ f12" || fail "SIG$sig: no start" console.txt
  kill -s "$sig" "$pid"
  wait_end "$pid"
  want=$((128 + $(kill -l "$sig")))
  [ "$rc" -eq "$want" ] || fail "SIG$sig: exit code $rc (expected $want)" console.txt
  grep -qF "Stopping: SIG$sig received" log/log.txt || fail "SIG$sig: no log line" console.txt
done

# --- a second instance ------------------------------------------------------------------------
prepare "$work/twice"
cd "$work/twice"
"$exe" </dev/null >first.txt 2>&1 &
first=$!
children+=("$first")
wait_for first.txt "│ f12" || fail "second instance: the first did not start" first.txt
set +e
"$exe" </dev/null >second.txt 2>&1
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "second instance: exit code $rc (expected 1)" second.txt
grep -qF "Grindle is already running in this folder ($work/twice, process $first)" second.txt ||
  fail "second instance: message" second.txt
kill -0 "$first" || fail "second instance: the first one ended"
kill -TERM "$first"
wait_end "$first"
# Another folder is another instance.
prepare "$work/other"
cd "$work/other"
"$exe" </dev/null >console.txt 2>&1 &
other=$!
children+=("$other")
wait_for console.txt "│ f12" || fail "an instance in another folder did not start" console.txt
kill -TERM "$other"
wait_end "$other"

# --- a log file that cannot be opened ---------------------------------------------------------
prepare "$work/nolog"
cd "$work/nolog"
mkdir -p log/log.txt  # a folder where the file should be: opening it fails (also for root)
sed -i 's/^auto_start = 0/auto_start = 1/' config/params.ini
set +e
out=$("$exe" </dev/null 2>&1)
rc=$?
set -e
[ "$rc" -eq 0 ] || { echo "$out" >out.txt; fail "unwritable log: exit code $rc" out.txt; }
grep -qF "Cannot write the log file log/log.txt" <<<"$out" || { echo "$out" >out.txt; fail "unwritable log: no warning" out.txt; }
grep -qF "wait before start for 00:00:00" <<<"$out" || { echo "$out" >out.txt; fail "unwritable log: did not go on" out.txt; }

# --- the X server goes away -------------------------------------------------------------------
if command -v Xvfb >/dev/null; then
  prepare "$work/xlost" x11
  cd "$work/xlost"
  display=":$((200 + RANDOM % 500))"
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >xvfb.txt 2>&1 &
  xvfb=$!
  children+=("$xvfb")
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  DISPLAY=$display "$exe" </dev/null >console.txt 2>&1 &
  pid=$!
  children+=("$pid")
  wait_for console.txt "│ f12" || fail "X server loss: no start" console.txt
  sleep 0.5  # the hotkeys are registered and their thread waits for events
  kill -9 "$xvfb"
  wait_end "$pid"
  [ "$rc" -eq 1 ] || fail "X server loss: exit code $rc (expected 1)" console.txt
  grep -qF "was lost; ending." console.txt || fail "X server loss: no message" console.txt
  ! grep -qF "Resource deadlock" console.txt || fail "X server loss: abort" console.txt
else
  echo "X server loss: skipped (no Xvfb)"
fi
echo "program faults: ok"
