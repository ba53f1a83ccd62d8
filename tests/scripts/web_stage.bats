# The web stage fails when any of its proofs fails, and leaves no browser
# engine out under CI.
load fakes

# A tree with the web stage, and fakes of what it builds and runs: every
# proof passes unless the test makes one fail.
setup_web() {
  copy scripts/lib.sh scripts/stages/90-web.sh
  # The deb-src entry is the packages' own test's business: here it must not
  # touch the machine's apt sources.
  echo 'need_source_archive() { :; }' >>"$tree/scripts/lib.sh"
  # cmake fails when its arguments name $FAILING_CMAKE.
  fake cmake '[ -n "${FAILING_CMAKE:-}" ] && [[ " $* " == *"$FAILING_CMAKE"* ]] && { echo "cmake: $* failed"; exit 1; }; exit 0'
  fake npm 'exit 0'
  # node fails when its arguments name $FAILING_NODE; each call is logged to $calls.
  calls=$BATS_TEST_TMPDIR/calls
  export calls
  fake node 'echo "$*" >>"$calls"; [ -n "${FAILING_NODE:-}" ] && [[ " $* " == *"$FAILING_NODE"* ]] && exit 1; exit 0'
  write build/web/quentravolis.wasm 'module'
  write build/web/quentravolis.html '<!doctype html>'
  write build/web/web/engine/nec2c.wasm 'engine'
  local file
  for file in package.json package-lock.json browser-test.mjs simulation-test.mjs simulation-engines.mjs ground-test.mjs simulation-bench.mjs engine-names-test.mjs; do
    write "tests/web/$file" ''
  done
  for file in differential.sh engine-differential.sh wasm-opt-test.sh; do
    write "tests/web/$file" "echo \"$file ran: \$*\""
    chmod +x "$tree/tests/web/$file"
  done
}

@test "under CI the web stage refuses to leave a browser engine out, before it builds" {
  setup_web
  for ci in true 1 yes; do
    CI=$ci QUENTRAVOLIS_WEB_ENGINES="chromium firefox" run bash "$tree/scripts/stages/90-web.sh"
    echo "CI=$ci: status $status: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"may leave no engine out under CI"* ]]
    [[ $output != *"--- builds"* ]]
  done
}

@test "with every proof passing the web stage passes" {
  setup_web
  CI=true run bash "$tree/scripts/stages/90-web.sh"
  echo "$output"
  [ "$status" -eq 0 ]
  [[ $output == *"engine-differential.sh ran"* ]]
  [[ $output == *"wasm-opt-test.sh ran"* ]]
  [[ $output == *"web: "*" s"* ]]
}

# The engines each browser test of several engines was given, one line per test.
engines_given() {
  local test
  for test in browser-test.mjs simulation-engines.mjs yard-browser-test.mjs state-browser-test.mjs lanes-test.mjs shack-browser-test.mjs; do
    grep "/$test " "$calls" | sed 's/ --bench$//' |
      awk -v test="$test" '{ i = NF; while (i > 0 && $i ~ /^(chromium|firefox|webkit)$/) i--; printf "%s:", test; for (i++; i <= NF; i++) printf " %s", $i; print "" }'
  done
}

@test "the web stage gives each browser test of several engines every engine, or the ones named off CI" {
  setup_web
  CI=true run bash "$tree/scripts/stages/90-web.sh"
  echo "$output"
  [ "$status" -eq 0 ]
  diff <(engines_given) - <<'EOF'
browser-test.mjs: chromium firefox webkit
simulation-engines.mjs: chromium firefox webkit
yard-browser-test.mjs: chromium firefox webkit
state-browser-test.mjs: chromium firefox webkit
lanes-test.mjs: chromium firefox webkit
shack-browser-test.mjs: chromium firefox webkit
EOF
  : >"$calls"
  CI=false QUENTRAVOLIS_WEB_ENGINES="firefox webkit" run bash "$tree/scripts/stages/90-web.sh"
  [ "$status" -eq 0 ]
  diff <(engines_given) - <<'EOF'
browser-test.mjs: firefox webkit
simulation-engines.mjs: firefox webkit
yard-browser-test.mjs: firefox webkit
state-browser-test.mjs: firefox webkit
lanes-test.mjs: firefox webkit
shack-browser-test.mjs: firefox webkit
EOF
}

@test "the web stage's differential runs 100,000 inputs unless told otherwise" {
  setup_web
  unset QUENTRAVOLIS_WEB_INPUTS
  CI=true run bash "$tree/scripts/stages/90-web.sh"
  echo "$output"
  [ "$status" -eq 0 ]
  [[ $output == *"differential.sh ran: build/release/quentravolis build/web/quentravolis.wasm 100000 "* ]]
  QUENTRAVOLIS_WEB_INPUTS=500 run bash "$tree/scripts/stages/90-web.sh"
  [[ $output == *"differential.sh ran: build/release/quentravolis build/web/quentravolis.wasm 500 "* ]]
}

@test "a failing differential, engine differential, wasm-opt, make-page or simulation check fails the web stage" {
  for script in differential.sh engine-differential.sh wasm-opt-test.sh; do
    setup_web
    write "tests/web/$script" 'exit 1'
    CI=true run bash "$tree/scripts/stages/90-web.sh"
    echo "$script: status $status: $output"
    [ "$status" -ne 0 ]
    [[ $output != *"--- browser"* ]]
  done
  for check in metres-test.mjs simulation-figures.mjs make-page-test.mjs engine-names-test.mjs browser-test.mjs simulation-test.mjs simulation-engines.mjs ground-test.mjs simulation-bench.mjs yard-browser-test.mjs lanes-test.mjs shack-browser-test.mjs; do
    setup_web
    FAILING_NODE=$check CI=true run bash "$tree/scripts/stages/90-web.sh"
    echo "$check: status $status: $output"
    [ "$status" -ne 0 ]
    [[ $output != *"--- size"* ]]
  done
}

@test "a step run beside the others fails the web stage with its output, after the others, before the browsers" {
  setup_web
  fake npm 'echo "npm ERR! network unreachable"; exit 1'
  CI=true run bash "$tree/scripts/stages/90-web.sh"
  echo "$output"
  [ "$status" -eq 1 ]
  [[ $output == *"npm ERR! network unreachable"* ]]
  [[ $output == *"web: FAILED: npm ci in build/web-node; "* ]]
  [[ $output == *"engine-differential.sh ran"* ]]
  [[ $output != *"--- browser"* ]]
}

@test "a failing build or web workflow fails the web stage, with the workflow's log" {
  for step in "--preset release" "--build --preset release" "--workflow --preset web"; do
    setup_web
    FAILING_CMAKE=$step CI=true run bash "$tree/scripts/stages/90-web.sh"
    echo "$step: status $status: $output"
    [ "$status" -ne 0 ]
    [[ $output != *"--- metres"* ]]
  done
  [[ $output == *"cmake: --workflow --preset web failed"* ]]
}

@test "a page over either size limit fails the web stage" {
  # Over the size alone (700,000 bytes that gzip to a few hundred), and over
  # the gzipped size alone (400,000 bytes that do not shrink).
  for page in "head -c 700000 /dev/zero" "head -c 400000 /dev/urandom"; do
    setup_web
    $page >"$tree/build/web/quentravolis.html"
    CI=true run bash "$tree/scripts/stages/90-web.sh"
    echo "$page: status $status: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"over 640 KiB or 352 KiB"* ]]
  done
}
