# The platforms stage proves every platform, and fails when any platform's
# digest of the seeded sample differs from the native one's.
load fakes

# A tree with the platforms stage on an amd64 machine, and fakes of what it
# builds and runs: each preset's suite passes, and its digest is the same
# unless $DIFFERENT names the preset, and its suite passes unless $FAILING
# names it. Each ctest call is logged to $calls.
setup_platforms() {
  copy scripts/lib.sh scripts/stages/60-platforms.sh
  calls=$BATS_TEST_TMPDIR/calls
  export calls
  fake dpkg '
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) printf "arm64\narmhf\n" ;;
esac'
  fake cmake 'exit 0'
  fake ctest '
echo "$*" >>"$calls"
if [ -n "${FAILING:-}" ] && [[ " $* " == *" --preset $FAILING "* ]]; then echo "90% tests passed, 1 tests failed out of 9"; exit 8; fi
if [[ " $* " != *" -L digest "* ]]; then echo "100% tests passed, 0 tests failed out of 9"; exit 0; fi
args="$*"
preset=${args#*--test-dir build/}
preset=${preset%% *}
digest=0123456789abcdef
[ "$preset" = "${DIFFERENT:-}" ] && digest=fedcba9876543210
echo "sweep: digest of 1000 frequencies (seed 1): $digest"'
}

@test "the platforms stage proves x86-64, aarch64, armhf and Windows, each with its digest" {
  setup_platforms
  run bash "$tree/scripts/stages/60-platforms.sh"
  echo "$output"
  [ "$status" -eq 0 ]
  for platform in x86-64 aarch64 armhf windows; do
    [[ $output == *"$platform: digest of 1000 frequencies (seed 1): 0123456789abcdef"* ]]
    [[ $output == *"platforms: the same digest on "*"$platform"* ]]
  done
  for preset in release aarch64 armhf windows; do
    grep -qx -- "--preset $preset" "$calls"
    grep -qx -- "--test-dir build/$preset -L digest -V" "$calls"
  done
}

@test "a digest that differs on any one platform fails the platforms stage" {
  for preset in release aarch64 armhf windows; do
    setup_platforms
    DIFFERENT=$preset run bash "$tree/scripts/stages/60-platforms.sh"
    echo "$preset: status $status: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"platforms: FAILED: the digests differ"* ]]
  done
}

@test "a suite that fails on any one platform fails the platforms stage, with its log, once the others are proven" {
  for preset in release aarch64 armhf windows; do
    setup_platforms
    : >"$calls"
    FAILING=$preset run bash "$tree/scripts/stages/60-platforms.sh"
    echo "$preset: status $status: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"1 tests failed out of 9"* ]]
    [[ $output == *"platforms: FAILED: a platform's build, suite or digest failed"* ]]
    [ "$(grep -c -- '-L digest' "$calls")" -eq 3 ]
  done
}
