#!/usr/bin/env bash
# The same bytes on Linux x86-64, Linux aarch64 (a Raspberry Pi) and Windows
# x86-64. Each platform is a CMake preset whose toolchain names its emulator
# (qemu-aarch64, wine64): its whole CTest suite runs through it, the unit
# tables, the transcripts and the whole-run checks, and then a digest of a
# seeded sample of 10^8 frequencies, which must be the same on every
# platform. On an arm64 machine the native build is the aarch64 proof;
# Windows cross-builds there as here, but its program runs only where wine
# runs x86-64 programs.
# Proves: aarch64 and Windows give the bytes of x86-64 (suites, transcripts, a sample's digest)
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
  # GNU MPFR for the target comes from Debian's arm64 packages.
  need_foreign_architecture arm64
  packages+=("${aarch64_packages[@]}" qemu-user libmpfr-dev:arm64 wine64)
fi
need_packages "${packages[@]}"

scratch_with_wine_prefix
step_log=$work/step.log

# Builds a platform's preset, runs its suite through its emulator, and
# keeps the digest of the seeded sample.
declare -A digests
prove() {  # platform, preset
  local platform=$1 preset=$2 start=$SECONDS line
  quiet cmake --preset "$preset" -DQUENTRAVOLIS_DIGEST_SEED="$seed" -DQUENTRAVOLIS_DIGEST_SAMPLE="$sample"
  quiet cmake --build --preset "$preset"
  quiet ctest --preset "$preset"
  echo "$platform: $(grep -E 'tests passed' "$step_log"), $(grep -c '(Skipped)$' "$step_log" || true) skipped"
  quiet ctest --test-dir "build/$preset" -L digest -V
  line=$(grep -o 'sweep: digest of .*' "$step_log")
  line=${line%$'\r'}  # the sweep itself writes text-mode line breaks on Windows
  digests[$platform]=${line##* }
  echo "$platform: ${line#sweep: } ($((SECONDS - start)) s)"
}

prove "$native" release
if [ "$native" = aarch64 ]; then
  quiet cmake --preset windows
  quiet cmake --build --preset windows
  fail "the Windows build is made, but only an x86-64 machine runs its program under wine;" \
    "prove Windows there, or leave this stage out here with QUENTRAVOLIS_SKIP=platforms"
fi
# Each platform beside the native one: its preset is its name.
platforms=(
  aarch64
  windows
)
for platform in "${platforms[@]}"; do
  prove "$platform" "$platform"
done

for platform in "${!digests[@]}"; do
  [ "${digests[$platform]}" = "${digests[$native]}" ] ||
    fail "the digests differ: $(declare -p digests)"
done
echo "platforms: the same digest on ${!digests[*]}; $SECONDS s"
