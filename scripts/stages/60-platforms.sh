#!/usr/bin/env bash
# The same bytes on Linux x86-64, Linux aarch64 (a Raspberry Pi) and Windows
# x86-64. Cross-builds both, runs the aarch64 CTest suite under qemu-aarch64
# and the Windows unit tables and whole-run tests under wine64, compares a
# digest of a seeded sample of 10^8 frequencies (every figure's bits and
# every text) across the three, and compares the transcripts of normal,
# fault and write-error runs byte for byte across the three.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
SECONDS=0

skip() {
  local line='!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!'
  printf '%s\n!!! platforms: SKIPPED: %s\n%s\n' "$line" "$*" "$line" | tee /dev/stderr
  exit 0
}

sample=${QUENTRAVOLIS_PLATFORM_SAMPLE:-100000000}
seed=${QUENTRAVOLIS_PLATFORM_SEED:-$(date +%Y%m%d)}

# GNU MPFR for the target comes from Debian's arm64 packages, installed
# beside this machine's own.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64 || skip "cannot add the arm64 architecture to dpkg"
  unset QUENTRAVOLIS_APT_UPDATED
fi
need_packages cmake make g++ file libgtest-dev googletest g++-aarch64-linux-gnu qemu-user \
  libmpfr-dev:arm64 g++-mingw-w64-x86-64-posix wine64 ||
  skip "apt cannot provide the cross compilers, qemu-user or wine64"

work=$(mktemp -d)
export WINEPREFIX="$work/wine-prefix"  # a fresh one, made by the first run
cleanup() {
  [ -d "$WINEPREFIX" ] && /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Runs a step quietly; its output is shown only when it fails.
quiet() {
  local log="$work/step.log"
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "platforms: FAILED: $*" >&2
    exit 1
  fi
}

# Runs a CTest suite, shows its closing lines, and keeps its counts.
declare -A tests_run tests_passed tests_skipped
suite() {
  local platform=$1
  shift
  local log="$work/ctest-$platform.log"
  if ! ctest "$@" -j "$(jobs)" >"$log" 2>&1; then
    cat "$log"
    echo "platforms: FAILED: the $platform suite" >&2
    exit 1
  fi
  sed -n '/tests passed/,$p' "$log"
  tests_run[$platform]=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log")
  tests_skipped[$platform]=$(grep -c '(Skipped)$' "$log" || true)
  tests_passed[$platform]=$((tests_run[$platform] - tests_skipped[$platform]))
}

echo "--- builds"
quiet cmake --preset release
quiet cmake --build --preset release -j "$(jobs)" --target quentravolis sweep
quiet cmake --preset aarch64
quiet cmake --build --preset aarch64 -j "$(jobs)"
start=$SECONDS
quiet cmake/wine-run.sh
echo "wine prefix made in $((SECONDS - start)) s"
quiet cmake --preset windows
quiet cmake --build --preset windows -j "$(jobs)"
file build/aarch64/quentravolis build/windows/quentravolis.exe | sed 's/, BuildID[^,]*//'
echo "builds: $SECONDS s"

echo "--- aarch64: the whole suite under qemu-aarch64"
suite aarch64 --preset aarch64

echo "--- windows: the unit tables and the transcripts under wine64"
suite windows --preset windows

echo "--- broken pipe"
# Linux ends the program by SIGPIPE (status 141 in the shell) with nothing on
# standard error; Windows has no such signal, and the run ends with status 1
# and the write error.
printf '' >"$work/unix.err"
printf 'Write error: Broken pipe.\r\n' >"$work/windows.err"
for platform in native aarch64 windows; do
  case $platform in
    native) run=(build/release/quentravolis) want=141 ;;
    aarch64) run=(qemu-aarch64 build/aarch64/quentravolis) want=141 ;;
    windows) run=(cmake/wine-run.sh build/windows/quentravolis.exe) want=1 ;;
  esac
  # The reader of standard output is gone before the input arrives.
  rm -f "$work/input"
  mkfifo "$work/input"
  got=$({ { status=0; "${run[@]}" <"$work/input" 2>"$work/broken-pipe.err" || status=$?; echo $status >&3; } |
    { exec <&-; printf '14.2\n' >"$work/input"; }; } 3>&1)
  expected_err="$work/unix.err"
  [ "$platform" = windows ] && expected_err="$work/windows.err"
  if [ "$got" != "$want" ] || ! cmp -s "$work/broken-pipe.err" "$expected_err"; then
    echo "platforms: FAILED: broken pipe on $platform: status $got, standard error:" >&2
    od -c "$work/broken-pipe.err" >&2
    exit 1
  fi
  echo "broken pipe, $platform: status $got, standard error $(wc -c <"$work/broken-pipe.err") bytes"
done

echo "--- windows: a console"
# Under wine a console is wine's own rendering of the screen, escape
# sequences between the texts, so it is not compared byte for byte. What
# must hold: the prompt stands on the screen before any input is sent, the
# heading does not, and the run ends well once the number is typed (Enter
# is a carriage return on a terminal).
mkfifo "$work/keys"
timeout 120 script -q -e -c "cmake/wine-run.sh build/windows/quentravolis.exe" /dev/null \
  <"$work/keys" >"$work/screen" 2>&1 &
console=$!
exec 4>"$work/keys"
for ((tenths = 0; tenths < 300; tenths++)); do
  grep -q 'Please enter frequency in MHZ\. ->' "$work/screen" && break
  sleep 0.1
done
if ! grep -q 'Please enter frequency in MHZ\. ->' "$work/screen" || grep -q 'Formula' "$work/screen"; then
  echo "platforms: FAILED: the Windows console did not show the prompt alone before input" >&2
  exit 1
fi
echo "console, windows: the prompt stood on the screen after $((tenths * 100)) ms, before any input"
printf '14.2\r' >&4
status=0
wait "$console" || status=$?
exec 4>&-
if [ "$status" -ne 0 ] || ! grep -q 'by the Quentravolis authors' "$work/screen"; then
  echo "platforms: FAILED: the Windows console run ended with status $status" >&2
  exit 1
fi
echo "console, windows: the run ended with status 0 after the credit lines"

echo "--- digests of a seeded sample (seed $seed)"
digest() {  # platform, count, command...
  local platform=$1 count=$2 start=$SECONDS
  shift 2
  local line
  line=$("$@" --sample "$count" --seed "$seed" --threads "$(jobs)" --digest-only | grep '^sweep: digest of')
  line=${line%$'\r'}  # the sweep itself writes text-mode line breaks on Windows
  echo "$platform: ${line#sweep: } ($((SECONDS - start)) s)" >&2
  echo "${line##* }"
}
native=$(digest x86-64 "$sample" build/release/tests/sweep/sweep)
arm=$(digest aarch64 "$sample" qemu-aarch64 build/aarch64/tests/sweep/sweep)
windows=$(digest windows "$sample" cmake/wine-run.sh build/windows/tests/sweep/sweep.exe)
if [ "$native" != "$arm" ] || [ "$native" != "$windows" ]; then
  echo "platforms: FAILED: the digests differ" >&2
  exit 1
fi
echo "digests: aarch64 and windows equal x86-64 over $sample inputs"

echo "--- figures"
for platform in aarch64 windows; do
  echo "$platform: ${tests_run[$platform]} tests run, ${tests_passed[$platform]} passed, ${tests_skipped[$platform]} skipped"
done
echo "platforms: $SECONDS s"
