#!/usr/bin/env bash
# The web edition: the program built for wasm32-wasi and the one-file page
# (cmake --workflow --preset web), then
# - the workflow's tests: the whole-run suite with node's WASI as the
#   emulator, and the metres against exact rational arithmetic;
# - twenty million metres more;
# - the differential run: the module under node's WASI and through the
#   page's shim against the native program, every input on a terminal and on
#   a file;
# - the page in Debian's headless Chromium from disk, with the network
#   blocked, screenshots under build/web-shots;
# and reports the page's size and speed (a benchmark, not a timed test).
# Proves: the web page runs the very program, byte for byte, offline in Chromium
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
SECONDS=0
need_packages cmake make g++ libgtest-dev libgmock-dev python3 gzip "${wasm_packages[@]}" \
  chromium chromium-driver
# Debian's npm, unless the installed node brings its own.
command -v npm >/dev/null || need_packages npm

count=${QUENTRAVOLIS_WEB_INPUTS:-100000}
seed=${QUENTRAVOLIS_WEB_SEED:-20261222}  # fixed, so that a failure repeats; printed below
parallel=${QUENTRAVOLIS_WEB_JOBS:-$(job_count)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "--- builds"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(job_count)" --target quentravolis >/dev/null
cmake --workflow --preset web >"$work/workflow.log" 2>&1 || { cat "$work/workflow.log"; exit 1; }
# The workflow's tests: the whole-run suite under node's WASI, the metres.
sed -n '/Test *#/p; /tests passed/p' "$work/workflow.log"
module=build/web/quentravolis.wasm
page=build/web/quentravolis.html

echo "--- metres against exact rationals"
node tests/web/metres-test.mjs "$module" 20000000 "$seed"

echo "--- differential (seed $seed)"
cases=tests/transcripts/cases
tests/web/differential.sh build/release/quentravolis "$module" "$count" "$seed" "$parallel" tests/fuzz/corpus "$cases"

echo "--- browser"
# playwright-core from npm, pinned by tests/web/package-lock.json, drives Debian's
# /usr/bin/chromium; it downloads no browser.
node_dir=build/web-node
mkdir -p "$node_dir"
cp tests/web/package.json tests/web/package-lock.json tests/web/browser-test.mjs "$node_dir/"
(cd "$node_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --silent)
shots=build/web-shots
mkdir -p "$shots"
node "$node_dir/browser-test.mjs" "$page" "$cases" tests/transcripts/screen_0.txt "$shots" --bench
echo "browser: screenshots in $shots: $(cd "$shots" && echo *.png)"

echo "--- size"
echo "web bench: page $(wc -c <"$page") bytes, $(gzip -9 -c "$page" | wc -c) after gzip -9 (at most 65536 and 32768); module $(wc -c <"$module") bytes"
echo "web: $SECONDS s"
