#!/usr/bin/env bash
# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer
# (g++, no recovery: the first report fails its test): the sanitize preset.
# The exhaustive sweep runs its seeded sample here instead. The scripts'
# bats tests run no compiled code, so they run in the native suite alone.
# Proves: no memory or undefined-behaviour fault in any test (sanitizers)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages "${native_test_packages[@]}"
cmake --workflow --preset sanitize
