#!/usr/bin/env bash
# The performance study: builds nec_deck, has Debian's nec2c simulate the
# beam the program designs for each amateur band (free space, and half a
# wavelength and one wavelength over average ground), with a sweep of 10 per
# cent either side of each design frequency, and writes into DIR (default
# docs/): performance.tsv (every figure), performance.md (docs/performance.md
# with its generated part between the study markers rewritten), the SWR plot
# swr-14.2.svg and the azimuth pattern pattern-14.2.svg. Every number has a
# fixed format and nec2c is deterministic, so a second run writes the same
# bytes; scripts/stages/85-study.sh checks that against what is committed.
#
#   bash scripts/study.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
export LC_ALL=C

bands=(1.9 3.8 7.15 10.12 14.2 18.1 21.2 24.9 28.5 50.1 146)
environments=(free 0.5 1)
sweep_from=-10 sweep_by=0.1 sweep_count=201 sweep_design=100
segments=51 converged_segments=103
diameter=2 other_diameters=(1 4)

# One simulation: the design frequency's hemisphere, then the sweep with the
# gain forward and back at the main lobe's elevation. Runs in WORK, where it
# leaves NAME.tsv (the case's line), NAME.curve and NAME.hemisphere.
run_case() {
  local tool=$1 work=$2 band=$3 environment=$4 count=$5 thickness=$6
  local name="$band-$environment-$count-$thickness" place=()
  [ "$environment" = free ] || place=(--height "$environment")
  place+=(--segments "$count" --diameter "$thickness")
  cd "$work"
  "$tool" "${place[@]}" --hemisphere "$band" >"$name.h.nec"
  nec2c -i"$name.h.nec" -o"$name.h.out" >/dev/null
  awk -f "$OLDPWD/study/nec_output.awk" "$name.h.out" >"$name.hemisphere"
  local theta phi
  read -r theta phi < <(awk -f "$OLDPWD/study/lobe.awk" "$name.hemisphere")
  [ -n "${phi:-}" ] || { echo "study: no main lobe for $name" >&2; return 1; }
  "$tool" "${place[@]}" --frequencies "$sweep_from" "$sweep_by" "$sweep_count" \
    --forward-back "$((90 - theta))" "$band" >"$name.s.nec"
  nec2c -i"$name.s.nec" -o"$name.s.out" >/dev/null
  awk -f "$OLDPWD/study/nec_output.awk" "$name.s.out" >"$name.sweep"
  local start step
  read -r start step < <(awk '$1 == "FR" { print $6, $7 }' "$name.s.nec")
  awk -f "$OLDPWD/study/results.awk" -v band="$band" -v environment="$environment" -v theta="$theta" -v phi="$phi" \
    -v start="$start" -v step="$step" -v from="$sweep_from" -v by="$sweep_by" -v segments="$count" -v diameter="$thickness" \
    -v curve="$name.curve" "$name.hemisphere" "$name.sweep" >"$name.tsv"
  rm -f "$name.h.out" "$name.s.out"
}

if [ "${1:-}" = --case ]; then
  shift
  run_case "$@"
  exit
fi

need_packages cmake g++ make nec2c gnuplot-nox
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
build=build/study
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENTRAVOLIS_TESTS=OFF >/dev/null
cmake --build "$build" --target nec_deck -j "$(job_count)" >/dev/null
tool=$(realpath "$build/study/nec_deck")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Six simulations at a time at most: the machine is shared.
parallel=$(job_count)
[ "$parallel" -le 6 ] || parallel=6
{
  for band in "${bands[@]}"; do
    for environment in "${environments[@]}"; do echo "$band $environment $segments $diameter"; done
  done
  echo "14.2 free $converged_segments $diameter"
  for other in "${other_diameters[@]}"; do echo "14.2 free $segments $other"; done
} | xargs -P "$parallel" -L 1 bash scripts/study.sh --case "$tool" "$work"

{
  printf 'band_mhz\tenvironment\tgain_dbi\tfront_to_back_db\televation_deg\tazimuth_deg\tr_ohm\tx_ohm'
  printf '\tswr_50\tswr_70\tminimum_mhz\tminimum_offset_percent\tminimum_swr_50\tminimum_r_ohm\tminimum_x_ohm'
  printf '\tminimum_gain_dbi\tminimum_front_to_back_db\tbelow_2_from_mhz\tbelow_2_to_mhz\tsegments\tdiameter_mm\n'
  for environment in "${environments[@]}"; do
    for band in "${bands[@]}"; do cat "$work/$band-$environment-$segments-$diameter.tsv"; done
  done
  cat "$work/14.2-free-$converged_segments-$diameter.tsv"
  for other in "${other_diameters[@]}"; do cat "$work/14.2-free-$segments-$other.tsv"; done
} >"$out/performance.tsv"

# The azimuth pattern in free space at the SWR minimum as well.
offset=$(awk -F'\t' -v s="$segments" -v d="$diameter" '$1 == "14.2" && $2 == "free" && $20 == s && $21 == d { print $12 }' "$out/performance.tsv")
(
  cd "$work"
  "$tool" --diameter "$diameter" --frequencies "$offset" 0 1 --hemisphere 14.2 >minimum.nec
  nec2c -iminimum.nec -ominimum.out >/dev/null
  awk -f "$OLDPWD/study/nec_output.awk" minimum.out >minimum.hemisphere
)
for file in "14.2-free-$segments-$diameter.hemisphere" minimum.hemisphere; do
  awk '$1 == "G" && $3 + 0 == 90 { print $4, $5 } $1 == "G" && $3 + 0 == 90 && $4 + 0 == 0 { first = $5 }
    END { print 360, first }' "$work/$file" >"$work/$file.azimuth"
done

# gnuplot names itself in each SVG; without that line the files depend only
# on the figures.
plot() {
  LC_ALL=C.UTF-8 gnuplot "$@" | grep -v '^<desc>Produced by GNUPLOT'
}
minimum_mhz=$(awk -F'\t' -v s="$segments" -v d="$diameter" '$1 == "14.2" && $2 == "free" && $20 == s && $21 == d { print $11 }' "$out/performance.tsv")
minimum_swr=$(awk -F'\t' -v s="$segments" -v d="$diameter" '$1 == "14.2" && $2 == "free" && $20 == s && $21 == d { print $13 }' "$out/performance.tsv")
plot -e "free='$work/14.2-free-$segments-$diameter.curve'; half='$work/14.2-0.5-$segments-$diameter.curve'" \
  -e "one='$work/14.2-1-$segments-$diameter.curve'; design=14.2; minimum=$minimum_mhz; lowest=$minimum_swr" \
  study/swr.gp >"$out/swr-14.2.svg"
plot -e "design='$work/14.2-free-$segments-$diameter.hemisphere.azimuth'; minimum='$work/minimum.hemisphere.azimuth'" \
  -e "minimum_mhz=$minimum_mhz" study/pattern.gp >"$out/pattern-14.2.svg"

# docs/performance.md with the tables between the markers made anew.
awk -f study/tables.awk -v segments="$segments" -v converged="$converged_segments" -v diameter="$diameter" \
  "$out/performance.tsv" >"$work/tables.md"
awk -v tables="$work/tables.md" '
  /^<!-- study: begin/ { print; while ((getline line < tables) > 0) print line; skipping = 1; next }
  /^<!-- study: end/ { skipping = 0 }
  !skipping' docs/performance.md >"$work/performance.md"
cp "$work/performance.md" "$out/performance.md"
echo "study: written to $out"
