#!/usr/bin/env bash
# Every one of the 2^32 single-precision frequencies through the program's
# dimension computation and display, against the x86-64 hardware reference,
# and a seeded sample plus every near tie and border against MPFR. Its own
# CTest test (label "exhaustive"), left out of the default test preset.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev libmpfr-dev
cmake --preset release >/dev/null
cmake --build --preset release -j "$(jobs)" --target sweep
# The whole range takes about 20 core-minutes, under 10 minutes on two
# cores. Only a machine far smaller than that stops early: after this many
# seconds, having covered the range evenly, saying how much it compared.
export QUENTRAVOLIS_SWEEP_BUDGET=${QUENTRAVOLIS_SWEEP_BUDGET:-1800}
start=$(date +%s)
ctest --test-dir build/release -L exhaustive --output-on-failure -V | grep -E 'sweep:|DIFFERENCE|tests passed|tests failed|Skipped|\*\*\*'
echo "exhaustive: $(($(date +%s) - start)) s on $(jobs) cores"
