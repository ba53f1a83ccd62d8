#!/usr/bin/env bash
# Every one of the 2^32 single-precision frequencies through the program's
# dimension computation and display, against the x86-64 hardware reference,
# and a seeded sample plus every near tie and border against MPFR. Its own
# CTest test (label "exhaustive"), left out of the default test preset.
# Proves: every frequency and every display exact (the exhaustive sweep)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages "${native_test_packages[@]}"
# The budget (1800 s unless QUENTRAVOLIS_SWEEP_BUDGET says otherwise) stops
# only a machine far smaller than two cores early.
cmake --preset release -DQUENTRAVOLIS_SWEEP_BUDGET="${QUENTRAVOLIS_SWEEP_BUDGET:-1800}" >/dev/null
cmake --build --preset release --target sweep
start=$(date +%s)
ctest --preset exhaustive |
  grep -E 'sweep:|DIFFERENCE|tests passed|tests failed|Skipped|\*\*\*'
echo "exhaustive: $(($(date +%s) - start)) s on $(job_count) cores"
