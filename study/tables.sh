#!/bin/sh
# docs/performance.md made anew: PAGE with the tables between its study
# markers written from the study's TSV by tables.awk, into OUT.
#
#   tables.sh PAGE TSV OUT SEGMENTS CONVERGED DIAMETER
set -eu
export LC_ALL=C
page=$1 tsv=$2 out=$3 segments=$4 converged=$5 diameter=$6
here=$(dirname "$0")
trap 'rm -f "$out.tables" "$out.part"' EXIT
awk -f "$here/tables.awk" -v segments="$segments" -v converged="$converged" -v diameter="$diameter" \
  "$tsv" >"$out.tables"
awk -v tables="$out.tables" '
  /^<!-- study: begin/ { print; while ((getline line < tables) > 0) print line; skipping = 1; next }
  /^<!-- study: end/ { skipping = 0 }
  !skipping' "$page" >"$out.part"
mv "$out.part" "$out"
