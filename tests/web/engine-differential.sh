#!/usr/bin/env bash
# The page's engine, nec2c.wasm under node's WASI, against Debian's native
# nec2c on the decks the page asks for, written by the study's nec_deck:
#   engine-differential.sh NEC_DECK NEC2C.wasm COUNT SEED JOBS
# For the study's 11 bands, in free space and at half a wavelength and one
# wavelength over average ground, with wire of 1, 2 and 4 mm: the hemisphere
# at the design frequency and the SWR sweep over ±10 %. Then COUNT seeded
# random frequencies from 1.8 to 148 MHz, each with every wire, over a
# ground chosen at random: a sweep of 11 frequencies. Exits 1 when an
# output differs but for its run times, and for the last digit of a field
# that cancels at the horizon over ground (engine-differential.mjs).
set -euo pipefail
here=$(dirname "$0")
nec_deck=$1 module=$2 count=$3 seed=$4 jobs=$5
# Each deck's outputs, several megabytes of the hemisphere's, on tmpfs where
# there is one, so that no run waits for a disk's journal.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/decks"

deck() {  # name, nec_deck's arguments...
  local name=$1
  shift
  "$nec_deck" "$@" >"$work/decks/$name.nec"
}
place() {  # ground: nothing for free space, else the height
  [ "$1" = free ] || echo "--height $1"
}
bands=(1.9 3.8 7.15 10.12 14.2 18.1 21.2 24.9 28.5 50.1 146)
for band in "${bands[@]}"; do
  for ground in free 0.5 1; do
    for wire in 1 2 4; do
      # shellcheck disable=SC2046
      deck "band-$band-$ground-$wire-pattern" $(place "$ground") --diameter "$wire" --hemisphere "$band"
      # shellcheck disable=SC2046
      deck "band-$band-$ground-$wire-sweep" $(place "$ground") --diameter "$wire" --frequencies -10 0.5 41 "$band"
    done
  done
done
node --input-type=module -e "
  import { seeded } from '$(realpath "$here")/seeded.mjs';
  const next = seeded('$seed');
  for (let i = 0; i < $count; i++) {
    const mhz = 1.8 + (next() / 2 ** 32) * (148 - 1.8);
    console.log(Number(mhz.toPrecision(6)), ['free', '0.5', '1'][next() % 3]);
  }" >"$work/random"
while read -r mhz ground; do
  for wire in 1 2 4; do
    # shellcheck disable=SC2046
    deck "random-$mhz-$ground-$wire" $(place "$ground") --diameter "$wire" --frequencies -10 2 11 "$mhz"
  done
done <"$work/random"

SECONDS=0
# A few decks a node, the next few to whichever node is free: each run makes
# a module instance whose memory V8 reserves until a collection, and
# hundreds of them in one process exhaust its address space.
find "$work/decks" -name '*.nec' | sort | xargs -P "$jobs" -n 20 node --no-warnings "$here/engine-differential.mjs" "$module" >"$work/results"
grep '^differs' "$work/results" | head -20 || true
bands_same=$(grep -c '^same band-' "$work/results" || true)
random_same=$(grep -c '^same random-' "$work/results" || true)
cancelled=$(grep -c '^cancelled' "$work/results" || true)
cancelled_lines=$(awk '$1 == "cancelled" { n += $3 } END { print n + 0 }' "$work/results")
differ=$(grep -c '^differs' "$work/results" || true)
echo "engine differential (seed $seed): $bands_same of $((${#bands[@]} * 18)) band decks and" \
  "$random_same of $((count * 3)) random decks equal to native nec2c but for the run times;" \
  "$cancelled more differ only in $cancelled_lines lines of a field cancelled at the horizon over ground;" \
  "$differ differ: $SECONDS s"
[ "$differ" -eq 0 ] && [ $((bands_same + cancelled)) -eq $((${#bands[@]} * 18)) ] && [ "$random_same" -eq $((count * 3)) ]
