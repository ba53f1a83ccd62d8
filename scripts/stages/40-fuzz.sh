#!/usr/bin/env bash
# The reader against the MPFR reference reader under libFuzzer (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer), for a bounded time.
# Any difference aborts, and so fails the stage; the crashing input is left
# in build/fuzz/ and can be replayed with build/release/tests/fuzz/reader_replay.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages cmake make clang libclang-rt-14-dev libgtest-dev libgmock-dev libmpfr-dev
seconds=${QUENTRAVOLIS_FUZZ_SECONDS:-120}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENTRAVOLIS_FUZZ=ON \
  -DQUENTRAVOLIS_STATIC=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build "$build" -j "$(jobs)" --target reader_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
log="$build/fuzz.log"
status=0
# New inputs go to the scratch corpus; the seeds under tests/ stay as they are.
"$build/tests/fuzz/reader_fuzz" -max_total_time="$seconds" -max_len=33000 -print_final_stats=1 \
  -artifact_prefix="$build/" "$corpus" tests/fuzz/corpus >"$log" 2>&1 || status=$?
grep -E 'INITED|DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss' "$log" || true
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "fuzz: FAILED (status $status)"
  exit 1
fi
echo "fuzz: no difference in $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') executions"
