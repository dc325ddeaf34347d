#!/usr/bin/env bash
# Fuzzes the rule language (lexer, validation, compiler, evaluation) with libFuzzer for about a
# minute, in its own clang build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Fails on a crash, a hang (-timeout), a sanitizer report or an exception other than a refused rule.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_TO_RUN=${FUZZ_SECONDS:-60}

if ! command -v clang++ >/dev/null; then
  echo "20-fuzz: clang++ is missing (scripts/install-deps.sh installs it)"
  exit 1
fi

SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGRINDLE_FUZZ=ON -DGRINDLE_BUILD_TESTS=OFF -DGRINDLE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$SAN -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="$SAN -fsanitize=fuzzer-no-link"
ninja -C "$BUILD" -j4 gnip_fuzz

# Seeds: every line of the test rule files, one file each; fuzz/regressions holds inputs that
# once failed.
SEEDS="$BUILD/fuzz/seeds"
CORPUS="$BUILD/fuzz/corpus"
rm -rf "$SEEDS"
mkdir -p "$SEEDS" "$CORPUS"
n=0
for f in tests/gnip/rules/*.nip; do
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    printf '%s' "$line" > "$SEEDS/line_$n"
  done < "$f"
done

cd "$BUILD/fuzz"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -timeout: one input taking more than 5 s is a hang. The outer timeout bounds the whole run.
# The fuzzer's progress lines go to a log; its summary (and on failure the report) is printed.
LOG="$PWD/fuzz.log"
status=0
timeout $((SECONDS_TO_RUN + 60)) ./gnip_fuzz -max_total_time="$SECONDS_TO_RUN" -timeout=5 -rss_limit_mb=2048 \
  -max_len=2048 -print_final_stats=1 corpus seeds "$OLDPWD/fuzz/regressions" >"$LOG" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "20-fuzz: the fuzzer failed (exit $status); the end of its log ($LOG):"
  grep -v -E '^#[0-9]+' "$LOG" | tail -n 80
  exit "$status"
fi
grep -E '^(stat::|Done )' "$LOG" || true
echo "20-fuzz: no crash, hang or sanitizer report in ${SECONDS_TO_RUN} s"
