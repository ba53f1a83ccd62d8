#!/usr/bin/env bash
# The web edition: the program built for wasm32-wasi and the one-file page
# (cmake --workflow --preset web), then
# - the workflow's tests: the whole-run suite with node's WASI as the
#   emulator, and the metres against exact rational arithmetic;
# - twenty million metres more;
# - the differential run: the module under node's WASI and through the
#   page's shim against the native program, every input on a terminal and on
#   a file;
# - the page from disk, with the network blocked, in Debian's three engines:
#   headless Chromium and Firefox, and WebKitGTK's MiniBrowser under Xvfb
#   (tests/web/engines.mjs): the typed inputs against the golden screens,
#   the hint, Save, axe-core's rules, the printed page; screenshots and the
#   printed pages under build/web-shots;
# and reports the page's size and speed (a benchmark, not a timed test).
# Proves: the web page runs the very program, byte for byte, offline in Chromium, Firefox and WebKit
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
SECONDS=0
need_packages cmake make g++ libgtest-dev libgmock-dev python3 gzip "${wasm_packages[@]}" "${browser_packages[@]}"
# Debian's npm, unless the installed node brings its own.
command -v npm >/dev/null || need_packages npm

# The browser engines, all three unless named for a quick local run.
engines=${QUENTRAVOLIS_WEB_ENGINES:-chromium firefox webkit}
if [ -n "${CI:-}" ] && [ "$CI" != false ] && [ "$engines" != "chromium firefox webkit" ]; then
  echo "web: QUENTRAVOLIS_WEB_ENGINES may leave no engine out under CI" >&2
  exit 1
fi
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
# From npm, pinned by tests/web/package-lock.json: playwright-core drives
# Debian's /usr/bin/chromium, puppeteer-core its firefox-esr, axe-core's rules
# run in the page; none downloads a browser. Every engine runs under CI.
node_dir=build/web-node
mkdir -p "$node_dir"
cp tests/web/package.json tests/web/package-lock.json tests/web/*.mjs "$node_dir/"
(cd "$node_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --silent)
shots=build/web-shots
mkdir -p "$shots"
rm -f "$shots"/*.png "$shots"/*.pdf
# shellcheck disable=SC2086  # one word per engine
node "$node_dir/browser-test.mjs" "$page" "$cases" tests/transcripts/screen_0.txt "$shots" $engines --bench
echo "browser: screenshots and printed pages in $shots: $(cd "$shots" && echo *.png)"

echo "--- size"
echo "web bench: page $(wc -c <"$page") bytes, $(gzip -9 -c "$page" | wc -c) after gzip -9 (at most 65536 and 32768); module $(wc -c <"$module") bytes"
echo "web: $SECONDS s"
