#!/bin/sh
# One case of the performance study: nec2c simulates the beam's hemisphere at
# the design frequency, then the sweep with the gain forward and back at the
# main lobe's elevation; nec_results turns the two outputs into NAME.tsv and
# NAME.curve, and with `azimuth` the design frequency's pattern around the
# horizon into NAME.azimuth (see nec_results.cpp). The decks stay beside
# them; nec2c's outputs, some megabytes, do not.
#
#   case.sh NEC_DECK NEC_RESULTS NEC2C NAME BAND ENVIRONMENT SEGMENTS DIAMETER FROM BY COUNT [azimuth]
#
# ENVIRONMENT is free (space) or a height in wavelengths over average ground;
# FROM, BY and COUNT are the sweep in per cent of the design frequency.
set -eu
export LC_ALL=C
deck=$1 results=$2 nec2c=$3 name=$4 band=$5 environment=$6 segments=$7 diameter=$8 from=$9
by=${10} count=${11} azimuth=${12:-}
set -- --segments "$segments" --diameter "$diameter"
[ "$environment" = free ] || set -- --height "$environment" "$@"
mkdir -p "$(dirname "$name")"
trap 'rm -f "$name.h.out" "$name.s.out"' EXIT

"$deck" "$@" --hemisphere "$band" >"$name.h.nec"
"$nec2c" -i"$name.h.nec" -o"$name.h.out" >/dev/null
elevation=$("$results" elevation "$name.h.out")
[ -z "$azimuth" ] || "$results" azimuth "$name.h.out" "$name.azimuth"
"$deck" "$@" --frequencies "$from" "$by" "$count" --forward-back "$elevation" "$band" >"$name.s.nec"
"$nec2c" -i"$name.s.nec" -o"$name.s.out" >/dev/null
"$results" case "$name" "$band" "$environment" "$segments" "$diameter" "$from" "$by" \
  "$name.h.out" "$name.s.nec" "$name.s.out"
