#!/usr/bin/env bash
# The performance study, written into DIR (default docs/): the study preset
# runs it (study/CMakeLists.txt declares its cases, tables and plots) into
# build/study/study/docs/, and this copies the table performance.tsv, the
# page performance.md and the plots swr-14.2.svg and pattern-14.2.svg from
# there. Stage 85 tests docs/ against a fresh run.
#
#   bash scripts/study.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
need_packages cmake g++ make nec2c gnuplot-nox
out=${1:-docs}
jobs=$(job_count)
export CMAKE_BUILD_PARALLEL_LEVEL=$((jobs > 6 ? 6 : jobs))
cmake --preset study >/dev/null
cmake --build --preset study
mkdir -p "$out"
cp build/study/study/docs/{performance.tsv,performance.md,swr-14.2.svg,pattern-14.2.svg} "$out/"
echo "study: written to $out"
