#!/usr/bin/env bash
# The manual page, `cmake --install`, the Debian package and the benchmark
# against the floor, in a release build of their own (build/package-bench).
# Prints the package's fields and the benchmark's figures; fails when the page
# warns, an installed copy misbehaves or a transcript is wrong.
# Proves: the installed program and package work; a run's cost against the floor
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages cmake g++ gcc make libc6-dev libgtest-dev libgmock-dev \
  groff-base man-db dpkg-dev binutils valgrind libbenchmark-dev
build=build/package-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENTRAVOLIS_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null
ctest --test-dir "$build" -L package -V
ctest --test-dir "$build" -L bench -V
