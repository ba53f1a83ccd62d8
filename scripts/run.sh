#!/usr/bin/env bash
# Builds quentravolis (release) and runs it on this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
need_packages cmake g++ make >&2
cmake --preset release -DQUENTRAVOLIS_TESTS=OFF >/dev/null
cmake --build --preset release --target quentravolis >/dev/null
exec ./build/release/quentravolis "$@"
