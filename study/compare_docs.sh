#!/bin/sh
# The committed study against a fresh one: fails when the table, the page or
# a plot differs from what the build made, when a committed plot is missing
# or of no sane size, or when the manual page no longer states the study's
# offset.
#
#   compare_docs.sh COMMITTED FRESH MANUAL
committed=$1 fresh=$2 manual=$3
failed=0
for file in performance.md performance.tsv; do
  if ! diff -u "$committed/$file" "$fresh/$file"; then
    echo "$committed/$file differs from a fresh run of the study"
    failed=1
  fi
done
for plot in swr-14.2.svg pattern-14.2.svg; do
  if [ ! -f "$committed/$plot" ]; then
    echo "$committed/$plot is missing"
    failed=1
    continue
  fi
  size=$(wc -c <"$committed/$plot")
  if [ "$size" -lt 10000 ] || [ "$size" -gt 1000000 ] || ! grep -q '</svg>' "$committed/$plot"; then
    echo "$committed/$plot: $size bytes, expected a whole SVG of 10 kB to 1 MB"
    failed=1
  fi
  if ! cmp -s "$committed/$plot" "$fresh/$plot"; then
    echo "$committed/$plot differs from a fresh run of the study"
    failed=1
  fi
done

# The manual page's PERFORMANCE section quotes how far below to design.
below=$(sed -n 's/^about \([0-9.]*\) % below F\.$/\1/p' "$fresh/performance.md")
if [ -z "$below" ] || ! grep -q "about ${below}\\\\ % below" "$manual"; then
  echo "$manual should say to design about ${below:-?} % below (see docs/performance.md)"
  failed=1
fi
[ "$failed" = 0 ] && echo "study: docs/ matches a fresh run"
exit "$failed"
