#!/bin/sh
# nec_results on trimmed nec2c outputs: the 14.2 MHz beam's hemisphere and a
# sweep whose SWR falls to its last point (see nec_output_test.cpp). The
# expected files are what the study's earlier awk reader made of the same
# outputs. An output that lacks a feed impedance midway is refused.
#
#   nec_results_test.sh NEC_RESULTS
results=$1
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "$*"; failed=1; }
same() { cmp -s "$1" "$2" || { fail "$2 differs from $1:"; diff "$1" "$2"; }; }

elevation=$("$results" elevation "$here/hemisphere-14.2.out")
[ "$elevation" = 0 ] || fail "elevation: '$elevation', expected 0"

# The minimum is the sweep's last point, 13.916 MHz or -2 per cent, and the
# SWR never falls below 2:1.
"$results" case "$dir/case" 14.2 free 51 2 -10 4 "$here/hemisphere-14.2.out" \
  "$here/sweep-below-minimum.nec" "$here/sweep-below-minimum.out" || fail "case: status $?"
same "$here/below-minimum.expected.tsv" "$dir/case.tsv"
same "$here/below-minimum.expected.curve" "$dir/case.curve"
minimum=$("$results" column minimum_mhz "$dir/case.tsv")
[ "$minimum" = 13.916 ] || fail "column minimum_mhz: '$minimum', expected 13.916"

"$results" azimuth "$here/hemisphere-14.2.out" "$dir/azimuth" || fail "azimuth: status $?"
same "$here/hemisphere-14.2.expected.azimuth" "$dir/azimuth"

"$results" table "$dir/table.tsv" "$dir/case.tsv" "$dir/case.tsv" || fail "table: status $?"
{ cat "$here/below-minimum.expected.tsv"; tail -n 1 "$here/below-minimum.expected.tsv"; } >"$dir/two.tsv"
same "$dir/two.tsv" "$dir/table.tsv"

# The second frequency's feed row taken out: a gap in the middle of the sweep.
awk '/^    1    26 / && ++feeds == 2 { next } { print }' "$here/sweep-below-minimum.out" >"$dir/gap.out"
"$results" case "$dir/gap" 14.2 free 51 2 -10 4 "$here/hemisphere-14.2.out" \
  "$here/sweep-below-minimum.nec" "$dir/gap.out" 2>"$dir/err"
status=$?
if [ "$status" != 1 ] || ! grep -q 'lacks a feed impedance at 1.3348E+01 MHz' "$dir/err" || [ -e "$dir/gap.tsv" ]; then
  fail "a feed missing midway: status $status, expected 1 and one line:"; cat "$dir/err"
fi

[ "$failed" = 0 ] && echo "nec_results: figures as the study's tables print them"
exit "$failed"
