#!/usr/bin/env bash
# The same bytes on Linux x86-64, Linux aarch64 and armhf (a Raspberry Pi on
# a 64-bit or a 32-bit system) and Windows x86-64. Each platform is a CMake
# preset whose toolchain names its emulator (qemu-aarch64, qemu-arm, wine64): its whole CTest suite runs through it, the unit
# tables and the transcripts, and then a digest of a seeded sample of 10^8
# frequencies, which must be the same on every platform. On an arm64
# machine the native build is the aarch64 proof; Windows cross-builds there
# as here, but its program runs only where wine runs x86-64 programs.
# Proves: aarch64, armhf and Windows give the bytes of x86-64 (suites, transcripts, a sample's digest)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
SECONDS=0

seed=${QUENTRAVOLIS_PLATFORM_SEED:-20261222}
sample=${QUENTRAVOLIS_PLATFORM_SAMPLE:-100000000}
echo "platforms: seed $seed, $sample frequencies (QUENTRAVOLIS_PLATFORM_SEED and _SAMPLE change them)"

packages=(cmake make g++ file libgtest-dev libgmock-dev googletest libmpfr-dev
  g++-mingw-w64-x86-64-posix)
if [ "$(dpkg --print-architecture)" = arm64 ]; then
  native=aarch64
else
  native=x86-64
  # GNU MPFR for the targets comes from Debian's arm64 and armhf packages.
  need_foreign_architecture arm64
  need_foreign_architecture armhf
  packages+=("${aarch64_packages[@]}" "${armhf_packages[@]}" qemu-user libmpfr-dev:arm64 libmpfr-dev:armhf wine64)
fi
need_packages "${packages[@]}"

scratch_with_wine_prefix

fail() {
  echo "platforms: FAILED: $*" >&2
  exit 1
}

# Runs a step quietly; its output is shown only when it fails.
quiet() {
  if ! "$@" >"$work/step.log" 2>&1; then
    cat "$work/step.log"
    fail "$*"
  fi
}

# Builds a platform's preset, runs its suite through its emulator, and
# keeps the digest of the seeded sample.
declare -A digests
prove() {  # platform, preset
  local platform=$1 preset=$2 start=$SECONDS line
  quiet cmake --preset "$preset" -DQUENTRAVOLIS_DIGEST_SEED="$seed" -DQUENTRAVOLIS_DIGEST_SAMPLE="$sample"
  quiet cmake --build --preset "$preset"
  quiet ctest --preset "$preset"
  echo "$platform: $(grep -E 'tests passed' "$work/step.log"), $(grep -c '(Skipped)$' "$work/step.log" || true) skipped"
  quiet ctest --test-dir "build/$preset" -L digest -V
  line=$(grep -o 'sweep: digest of .*' "$work/step.log")
  line=${line%$'\r'}  # the sweep itself writes text-mode line breaks on Windows
  digests[$platform]=${line##* }
  echo "$platform: ${line#sweep: } ($((SECONDS - start)) s)"
}

# Runs quentravolis.exe under wine for what the transcripts cannot show.
windows() {
  cmake/runners/wine-run.sh build/windows/quentravolis.exe
}

windows_broken_pipe() {
  # Windows has no SIGPIPE: when the reader of standard output is gone
  # before the input arrives, the run ends with status 1 and the write error.
  mkfifo "$work/input"
  local status
  status=$({ { code=0; windows <"$work/input" 2>"$work/broken-pipe.err" || code=$?; echo $code >&3; } |
    { exec <&-; printf '14.2\n' >"$work/input"; }; } 3>&1)
  [ "$status" = 1 ] && [ "$(cat "$work/broken-pipe.err")" = $'Write error: Broken pipe.\r' ] ||
    fail "windows, broken pipe: status $status, standard error: $(od -c "$work/broken-pipe.err")"
  echo "windows: a broken pipe ends the run with status 1 and the write error"
}

windows_pipe_holds_output() {
  # On a pipe nothing is written before the number has been read.
  mkfifo "$work/number"
  windows <"$work/number" >"$work/held.out" 2>"$work/held.err" &
  local run=$!
  exec 5>"$work/number"
  sleep 3
  [ -s "$work/held.out" ] && fail "windows: output on a pipe before any input: $(head -c 80 "$work/held.out")"
  printf '14.2\n' >&5
  exec 5>&-
  wait "$run" || fail "windows: the run on pipes ended with status $?"
  cmp -s "$work/held.out" tests/transcripts/cases/typical.out || fail "windows: the run on pipes differs"
  echo "windows: on a pipe nothing was written in 3 s before the input, then the whole run"
}

windows_console() {
  # Under wine a console is wine's own rendering of the screen, escape
  # sequences between the texts, so it is not compared byte for byte. What
  # must hold: the prompt stands on the screen before any input is sent, the
  # heading does not, and the run ends well once the number is typed (Enter
  # is a carriage return on a terminal).
  mkfifo "$work/keys"
  timeout 120 script -q -e -c "cmake/runners/wine-run.sh build/windows/quentravolis.exe" /dev/null \
    <"$work/keys" >"$work/screen" 2>&1 &
  local console=$! tenths status=0
  exec 4>"$work/keys"
  for ((tenths = 0; tenths < 300; tenths++)); do
    grep -q 'Please enter frequency in MHZ\. ->' "$work/screen" && break
    sleep 0.1
  done
  if ! grep -q 'Please enter frequency in MHZ\. ->' "$work/screen" || grep -q 'Formula' "$work/screen"; then
    fail "the Windows console did not show the prompt alone before input"
  fi
  printf '14.2\r' >&4
  wait "$console" || status=$?
  exec 4>&-
  [ "$status" -eq 0 ] && grep -q 'by the Quentravolis authors' "$work/screen" ||
    fail "the Windows console run ended with status $status"
  echo "windows: a console showed the prompt alone after $((tenths * 100)) ms, and the run ended with status 0"
}

prove "$native" release
if [ "$native" = aarch64 ]; then
  quiet cmake --preset windows
  quiet cmake --build --preset windows
  fail "the Windows build is made, but only an x86-64 machine runs its program under wine;" \
    "prove Windows there, or leave this stage out here with QUENTRAVOLIS_SKIP=platforms"
fi
prove aarch64 aarch64
prove armhf armhf
prove windows windows
windows_broken_pipe
windows_pipe_holds_output
windows_console

for platform in "${!digests[@]}"; do
  [ "${digests[$platform]}" = "${digests[$native]}" ] ||
    fail "the digests differ: $(declare -p digests)"
done
echo "platforms: the same digest on ${!digests[*]}; $SECONDS s"
