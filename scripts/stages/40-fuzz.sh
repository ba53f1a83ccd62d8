#!/usr/bin/env bash
# The reader against the MPFR reference reader under libFuzzer (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer), for a bounded time
# (QUENTRAVOLIS_FUZZ_SECONDS, 120 by default): the fuzz preset's one test.
# Any difference aborts, and so fails the stage; the crashing input is left
# in build/fuzz/tests/fuzz/ and can be replayed with reader_replay.
# Proves: the reader equals the MPFR reader on random input (fuzzing)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages cmake make clang libclang-rt-14-dev libgtest-dev libgmock-dev libmpfr-dev
cmake --preset fuzz -DQUENTRAVOLIS_FUZZ_SECONDS="${QUENTRAVOLIS_FUZZ_SECONDS:-120}" >/dev/null
cmake --build --preset fuzz
log=build/fuzz/fuzz.log
if ! ctest --preset fuzz >"$log" 2>&1; then
  tail -n 40 "$log"
  fail "ctest --preset fuzz (log in $log)"
fi
grep -E 'INITED|Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss' "$log"
echo "fuzz: no difference in $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') executions"
