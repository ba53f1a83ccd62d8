#!/usr/bin/env bash
# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer
# (g++, no recovery: the first report fails its test), in a build directory
# of its own. The exhaustive sweep runs its seeded sample here instead.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev libmpfr-dev
build=build/sanitize
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUENTRAVOLIS_STATIC=OFF \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null
cmake --build "$build" -j "$(jobs)"
export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -LE exhaustive -j "$(jobs)" --output-on-failure --no-tests=error
