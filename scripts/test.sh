#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every suite: the native
# build first, then each stage under scripts/stages in name order.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev libmpfr-dev
cmake --preset release
cmake --build --preset release -j "$(jobs)"
ctest --preset release -j "$(jobs)"
for stage in scripts/stages/*.sh; do
  [ -e "$stage" ] || continue
  echo "=== ${stage##*/}"
  bash "$stage"
done
echo "All suites passed."
