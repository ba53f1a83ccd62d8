#!/usr/bin/env bash
# The performance study regenerates from the code: builds nec_deck, runs
# scripts/study.sh into a temporary folder and fails when a table, a figure
# or a plot differs from what docs/ holds, when a plot is missing or of no
# sane size, or when the manual page no longer states the study's offset.
# Proves: the performance study in docs/ regenerates from the code
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_packages cmake g++ make nec2c gnuplot-nox
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
bash scripts/study.sh "$fresh"

failed=0
for file in performance.md performance.tsv; do
  if ! diff -u "docs/$file" "$fresh/$file"; then
    echo "docs/$file differs from a fresh run of scripts/study.sh"
    failed=1
  fi
done
for plot in swr-14.2.svg pattern-14.2.svg; do
  if [ ! -f "docs/$plot" ]; then
    echo "docs/$plot is missing"
    failed=1
    continue
  fi
  size=$(wc -c <"docs/$plot")
  if [ "$size" -lt 10000 ] || [ "$size" -gt 1000000 ] || ! grep -q '</svg>' "docs/$plot"; then
    echo "docs/$plot: $size bytes, expected a whole SVG of 10 kB to 1 MB"
    failed=1
  fi
  if ! cmp -s "docs/$plot" "$fresh/$plot"; then
    echo "docs/$plot differs from a fresh run of scripts/study.sh"
    failed=1
  fi
done

# The manual page's PERFORMANCE section quotes how far below to design.
below=$(sed -n 's/^about \([0-9.]*\) % below F\.$/\1/p' "$fresh/performance.md")
if [ -z "$below" ] || ! grep -q "about ${below}\\\\ % below" man/quentravolis.1; then
  echo "man/quentravolis.1 should say to design about ${below:-?} % below (see docs/performance.md)"
  failed=1
fi
[ "$failed" = 0 ] && echo "study: docs/ matches a fresh run"
exit "$failed"
