#!/usr/bin/env bash
# Runs the grindle program on copies of the example configuration:
# 1. auto start without delay: banner, hotkey table, "Press Enter to exit ...", exit code 0;
# 2. one key removed: the missing-key message, "Closing in 10 seconds..", exit code 1.
set -euo pipefail
exe=$1
config_src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/config"
cp "$config_src"/params.ini "$config_src"/game.ini "$config_src"/shop.ini "$config_src"/transmute.ini "$work/config/"
cd "$work"
fail() { echo "FAIL: $1"; echo "--- output"; echo "$out"; exit 1; }

sed -i 's/^auto_start = 0/auto_start = 1/; s/^platform = sim/platform = not_a_backend/' config/params.ini
out=$("$exe" </dev/null 2>&1) || fail "exit code $? for a valid configuration"
grep -qF "============ Grindle 0.9.1-dev [name: grindle] ============" <<<"$out" || fail "banner"
grep -qF "│ hotkey │ action                           │" <<<"$out" || fail "table header"
grep -qF "│ f12    │ Stop bot                         │" <<<"$out" || fail "exit hotkey row"
grep -qF "wait before start for 00:00:00" <<<"$out" || fail "auto start message"
grep -qF "Press Enter to exit ..." <<<"$out" || fail "Press Enter"
grep -qF "wait before start for 00:00:00" log/log.txt || fail "log file"

sed -i '/^belt_rows/d' config/params.ini
set +e
out=$("$exe" </dev/null 2>&1)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "exit code $rc for a missing key (expected 1)"
grep -qF "Key 'belt_rows' not found in section 'char'" <<<"$out" || fail "missing-key message"
grep -qF "Closing in 10 seconds.." <<<"$out" || fail "closing message"
echo "program end-to-end: ok"
