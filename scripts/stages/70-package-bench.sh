#!/usr/bin/env bash
# The manual page, `cmake --install`, the Debian package and the benchmark
# against the floor, in a release build of their own (the bench preset).
# Prints the package's fields and the benchmark's figures; fails when the page
# warns, an installed copy misbehaves or a transcript is wrong.
# Proves: the installed program and package work; a run's cost against the floor
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages "${native_test_packages[@]}" gcc libc6-dev groff-base man-db dpkg-dev binutils valgrind libbenchmark-dev
cmake --workflow --preset bench
