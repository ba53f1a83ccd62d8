#!/usr/bin/env bash
# The same bytes on Linux x86-64, Linux aarch64 and armhf (a Raspberry Pi on
# a 64-bit or a 32-bit system) and Windows x86-64. Each platform is a CMake
# preset whose toolchain names its emulator (qemu-aarch64, qemu-arm,
# wine64): its whole CTest suite runs through it, the unit tables, the
# transcripts and the whole-run checks, and then a digest of a seeded sample
# of 10^8 frequencies, which must be the same on every platform. On an arm64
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

packages=(cmake make g++ file libgtest-dev libgmock-dev googletest libmpfr-dev "${windows_packages[@]}")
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
step_log=$work/step.log

# Builds a platform's preset, runs its suite through its emulator, and
# keeps the digest of the seeded sample in $work/digest-PLATFORM.
prove() {  # platform, preset
  local platform=$1 preset=$2 start=$SECONDS line step_log=$work/$1.log
  quiet cmake --preset "$preset" -DQUENTRAVOLIS_DIGEST_SEED="$seed" -DQUENTRAVOLIS_DIGEST_SAMPLE="$sample"
  quiet cmake --build --preset "$preset"
  quiet ctest --preset "$preset"
  echo "$platform: $(grep -E 'tests passed' "$step_log"), $(grep -c '(Skipped)$' "$step_log" || true) skipped"
  quiet ctest --test-dir "build/$preset" -L digest -V
  line=$(grep -o 'sweep: digest of .*' "$step_log")
  line=${line%$'\r'}  # the sweep itself writes text-mode line breaks on Windows
  echo "${line##* }" >"$work/digest-$platform"
  echo "$platform: ${line#sweep: } ($((SECONDS - start)) s)"
}

if [ "$native" = aarch64 ]; then
  prove "$native" release
  quiet cmake --preset windows
  quiet cmake --build --preset windows
  fail "the Windows build is made, but only an x86-64 machine runs its program under wine;" \
    "prove Windows there, or leave this stage out here with QUENTRAVOLIS_SKIP=platforms"
fi
# Each platform beside the native one: its preset is its name. They are
# proven side by side, as each build keeps a core idle in its configure
# step and its link, and each emulator in starting.
platforms=(
  aarch64
  armhf
  windows
)
start_job prove "$native" release
for platform in "${platforms[@]}"; do
  start_job prove "$platform" "$platform"
done
wait_jobs || fail "a platform's build, suite or digest failed (its log above)"

declare -A digests
for platform in "$native" "${platforms[@]}"; do
  digests[$platform]=$(cat "$work/digest-$platform")
done
for platform in "${!digests[@]}"; do
  [ "${digests[$platform]}" = "${digests[$native]}" ] ||
    fail "the digests differ: $(declare -p digests)"
done
echo "platforms: the same digest on ${!digests[*]}; $SECONDS s"
