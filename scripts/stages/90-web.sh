#!/usr/bin/env bash
# The web edition: the program built for wasm32-wasi and the one-file page
# with nec2c, built from Debian's source package, inside
# (cmake --workflow --preset web), then
# - the workflow's tests: the whole-run suite with node's WASI as the
#   emulator, the metres against exact rational arithmetic, long inputs
#   through the page's WASI host, the host and the plots under node, the
#   engine's complex division against compiler-rt's;
# - the modules linked and the page made again with binaryen's wasm-opt hidden;
# - twenty million metres more;
# - the differential run: the module under node's WASI and through the
#   page's WASI host against the native program, every input on a terminal and on
#   a file;
# - the engine differential: nec2c's module under node's WASI against
#   Debian's native nec2c on the decks the page asks for, and through the
#   page's host against node's WASI;
# - the page's simulation (the core in the program's module, nec2c's module
#   through the page's host) against docs/performance.tsv, the frequency it
#   proposes, its result against the native core's (nec_case), and typed
#   texts simulated as the run designs them;
# - make-page: its markers, the modules in their import order, each in a
#   scope of its own, the page's script declaring nothing and using no name
#   but the language's and the browser's;
# - the page from disk, with the network blocked, in Debian's three engines:
#   headless Chromium and Firefox, and WebKitGTK's MiniBrowser under Xvfb
#   (tests/web/engines.mjs): the typed inputs against the golden screens,
#   the hint, Save, axe-core's rules, the printed page; screenshots and the
#   printed pages under build/web-shots; the simulation panel in Chromium;
#   the yard in each engine: the cut list, a measured file and its trim
#   (the trimmed beam against native nec2c), the refusals, the saved deck
#   (over ground too), .s1p and CSV, named for the target, the design of
#   F′ and its printed sheet, an SWR meter's readings, the apparent factor
#   carried, another design clearing the measurement, the wire as bought;
#   over real ground against nec2c on decks the test writes itself, the
#   height in feet, metres and wavelengths, the heights refused;
#   the requests' lanes in each engine: every request ends, a superseded
#   one's decks neither start nor answer once its cancel is heard; the
#   shack in each engine: every feed line's rig-end figures against the
#   closed form, its bad numbers refused with nothing shown changed, a
#   sweep from the rig referred to the feed, the match rows, F′ beside
#   them, the saves, the Smith chart under axe-core at 360 px; that each
#   test of several engines refuses to run with none named; and that a
#   WebKit web process ended under a command is named in the failure;
# and reports the page's size and speed: the simulation with 2 and 12
# workers against native nec2c on as many processes and against the ideal,
# and the first design after load against later ones, as figures and ratios
# with their targets; the page's size has limits.
# Proves: the web page runs the very program, byte for byte, offline in
# Chromium, Firefox and WebKit, and simulates each design with the study's own engine
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
SECONDS=0
# binaryen, only for the proof that its wasm-opt changes nothing when installed.
need_packages cmake make g++ libgtest-dev libgmock-dev python3 gzip "${wasm_packages[@]}" "${browser_packages[@]}" nec2c dpkg-dev binaryen
# nec2c's source for the page comes from Debian's source package.
need_source_archive
# Debian's npm, unless the installed node brings its own.
command -v npm >/dev/null || need_packages npm

# The browser engines, all three unless named for a quick local run.
engines=${QUENTRAVOLIS_WEB_ENGINES:-chromium firefox webkit}
if under_ci && [ "$engines" != "chromium firefox webkit" ]; then
  fail "QUENTRAVOLIS_WEB_ENGINES may leave no engine out under CI"
fi
count=${QUENTRAVOLIS_WEB_INPUTS:-100000}
seed=${QUENTRAVOLIS_WEB_SEED:-20261222}  # fixed, so that a failure repeats; printed below
parallel=${QUENTRAVOLIS_WEB_JOBS:-$(job_count)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "--- builds"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(job_count)" --target quentravolis nec_deck nec_case >/dev/null
cmake --workflow --preset web >"$work/workflow.log" 2>&1 || { cat "$work/workflow.log"; fail "cmake --workflow --preset web"; }
# The workflow's tests: the whole-run suite under node's WASI, the metres.
sed -n '/Test *#/p; /tests passed/p' "$work/workflow.log"
module=build/web/quentravolis.wasm
page=build/web/quentravolis.html
engine=build/web/web/engine/nec2c.wasm

echo "--- the same page whether binaryen is installed or not"
tests/web/wasm-opt-test.sh build/web

# These steps run side by side, and each one's output is shown in this
# order once it has ended: the metres and the simulation keep one core busy
# each, the differentials' last parts leave cores idle, npm waits for the
# network.
titles=() logs=() steps=()
beside() {  # title, command...
  titles+=("$1")
  logs+=("$work/step-${#steps[@]}.log")
  shift
  "$@" >"${logs[-1]}" 2>&1 &
  steps+=($!)
}
shown_when_done() {
  local i failed=()
  for i in "${!steps[@]}"; do
    echo "--- ${titles[i]}"
    wait "${steps[i]}" || failed+=("${titles[i]}")
    cat "${logs[i]}"
  done
  [ ${#failed[@]} -eq 0 ] || fail "$(printf '%s; ' "${failed[@]}")"
}
cases=tests/transcripts/cases
# From npm, pinned by tests/web/package-lock.json: playwright-core drives
# Debian's /usr/bin/chromium, puppeteer-core its firefox-esr, axe-core's rules
# run in the page; none downloads a browser. Every engine runs under CI.
node_dir=build/web-node
mkdir -p "$node_dir"
cp tests/web/package.json tests/web/package-lock.json tests/web/*.mjs "$node_dir/"
npm_ci() {
  cd "$node_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --silent
}
beside "metres against exact rationals" node tests/web/metres-test.mjs "$module" 20000000 "$seed"
beside "differential (seed $seed)" \
  tests/web/differential.sh build/release/quentravolis "$module" "$count" "$seed" "$parallel" tests/fuzz/corpus "$cases"
beside "engine differential" \
  tests/web/engine-differential.sh build/release/study/nec_deck "$engine" "${QUENTRAVOLIS_WEB_DECKS:-200}" "$seed" "$parallel"
beside "simulation against the study" \
  node tests/web/simulation-figures.mjs "$module" "$engine" docs/performance.tsv build/release/study/nec_case
beside "npm ci in $node_dir" npm_ci
shown_when_done

echo "--- browser"
node "$node_dir/engine-names-test.mjs"
case " $engines " in *" webkit "*) node "$node_dir/webkit-ended-test.mjs" ;; esac
# acorn and eslint-scope, from the same lock, read the page's script for make-page's test.
node --test "$node_dir/make-page-test.mjs"
shots=build/web-shots
mkdir -p "$shots"
rm -f "$shots"/*.png "$shots"/*.pdf
# shellcheck disable=SC2086  # one word per engine
node "$node_dir/browser-test.mjs" "$page" "$cases" tests/transcripts/screen_0.txt "$shots" $engines --bench
node "$node_dir/simulation-test.mjs" "$page" "$cases" "$shots" --bench
node "$node_dir/ground-test.mjs" "$page" build/release/study/nec_case "$shots"
node "$node_dir/simulation-bench.mjs" "$page" build/release/study/nec_case
# shellcheck disable=SC2086  # one word per engine
node "$node_dir/simulation-engines.mjs" "$page" $engines
# shellcheck disable=SC2086  # one word per engine
node "$node_dir/yard-browser-test.mjs" "$page" "$module" "$engine" build/release/study/nec_deck "$shots" $engines
# shellcheck disable=SC2086  # one word per engine
node "$node_dir/state-browser-test.mjs" "$page" "$module" "$engine" $engines
# shellcheck disable=SC2086  # one word per engine
node "$node_dir/lanes-test.mjs" "$page" $engines
# shellcheck disable=SC2086  # one word per engine
node "$node_dir/shack-browser-test.mjs" "$page" "$shots" $engines
echo "browser: screenshots and printed pages in $shots: $(cd "$shots" && echo *.png)"

echo "--- size"
# A phone on a field site's slow link loads the page once and keeps it: the
# limits keep it to what such a link fetches in seconds, with room for the
# core's request reader, the analyser's checks, the wire's models, the feed
# line and its match, the Smith chart and the analysers' CSV readers.
size=$(wc -c <"$page")
packed=$(gzip -9 -c "$page" | wc -c)
echo "web bench: page $size bytes, $packed after gzip -9 (at most 655360 and 360448);" \
  "module $(wc -c <"$module") bytes, engine $(wc -c <"$engine") bytes ($(gzip -9 -c "$engine" | wc -c) gzipped)"
if [ "$size" -gt 655360 ] || [ "$packed" -gt 360448 ]; then
  fail "the page is $size bytes, $packed gzipped, over 640 KiB or 352 KiB"
fi
echo "web: $SECONDS s"
