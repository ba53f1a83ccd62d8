#!/usr/bin/env bash
# The study's plots of the 14.2 MHz design, from its cases: the SWR against
# frequency in free space and at both heights (swr-14.2.svg), and the
# azimuth pattern in free space at the design frequency and at the SWR
# minimum (pattern-14.2.svg), which nec2c simulates here. gnuplot names
# itself in each SVG; without that line the files depend only on the figures.
#
#   plots.sh NEC_DECK NEC_RESULTS NEC2C GNUPLOT CASES OUT SEGMENTS DIAMETER
set -euo pipefail
export LC_ALL=C
deck=$1 results=$2 nec2c=$3 gnuplot=$4 cases=$5 out=$6 segments=$7 diameter=$8
here=$(dirname "$0")
free="$cases/14.2-free-$segments-$diameter"
trap 'rm -f "$cases/minimum.out" "$out"/*.part' EXIT

offset=$("$results" column minimum_offset_percent "$free.tsv")
minimum_mhz=$("$results" column minimum_mhz "$free.tsv")
lowest=$("$results" column minimum_swr_50 "$free.tsv")
"$deck" --segments "$segments" --diameter "$diameter" --frequencies "$offset" 0 1 --hemisphere 14.2 \
  >"$cases/minimum.nec"
"$nec2c" -i"$cases/minimum.nec" -o"$cases/minimum.out" >/dev/null
"$results" azimuth "$cases/minimum.out" "$cases/minimum.azimuth"

plot() {
  local name=$1
  shift
  LC_ALL=C.UTF-8 "$gnuplot" "$@" | grep -v '^<desc>Produced by GNUPLOT' >"$out/$name.part"
  mv "$out/$name.part" "$out/$name"
}
mkdir -p "$out"
plot swr-14.2.svg -e "free='$free.curve'; half='$cases/14.2-0.5-$segments-$diameter.curve'" \
  -e "one='$cases/14.2-1-$segments-$diameter.curve'; design=14.2; minimum=$minimum_mhz; lowest=$lowest" \
  "$here/swr.gp"
plot pattern-14.2.svg -e "design='$free.azimuth'; minimum='$cases/minimum.azimuth'" \
  -e "minimum_mhz=$minimum_mhz" "$here/pattern.gp"
