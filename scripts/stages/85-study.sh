#!/usr/bin/env bash
# The performance study regenerates from the code: the study preset has
# nec2c simulate every case (one build command each, six at a time at most:
# the machine is shared), makes the tables and plots, and its test
# study_docs fails when they differ from docs/, when a plot is missing or of
# no sane size, or when the manual page no longer states the study's offset.
# Proves: the performance study in docs/ regenerates from the code
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages cmake g++ make nec2c gnuplot-nox
jobs=$(job_count)
export CMAKE_BUILD_PARALLEL_LEVEL=$((jobs > 6 ? 6 : jobs))
cmake --workflow --preset study
