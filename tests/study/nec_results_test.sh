#!/bin/sh
# nec_results on the study's files: the azimuth of a trimmed nec2c output of
# the 14.2 MHz beam's hemisphere (see tests/simulation/), and a case's row
# (as nec_case --tables writes it) taken by column and joined into a table.
#
#   nec_results_test.sh NEC_RESULTS
results=$1
here=$(dirname "$0")
fixtures=$here/../simulation
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "$*"; failed=1; }
same() { cmp -s "$1" "$2" || { fail "$2 differs from $1:"; diff "$1" "$2"; }; }

minimum=$("$results" column minimum_mhz "$here/below-minimum.expected.tsv")
[ "$minimum" = 13.916 ] || fail "column minimum_mhz: '$minimum', expected 13.916"
"$results" column no_such_column "$here/below-minimum.expected.tsv" 2>/dev/null && fail "an unknown column: status 0"

"$results" azimuth "$fixtures/hemisphere-14.2.out" "$dir/azimuth" || fail "azimuth: status $?"
same "$here/hemisphere-14.2.expected.azimuth" "$dir/azimuth"

"$results" table "$dir/table.tsv" "$here/below-minimum.expected.tsv" "$here/below-minimum.expected.tsv" ||
  fail "table: status $?"
{ cat "$here/below-minimum.expected.tsv"; tail -n 1 "$here/below-minimum.expected.tsv"; } >"$dir/two.tsv"
same "$dir/two.tsv" "$dir/table.tsv"

[ "$failed" = 0 ] && echo "nec_results: figures as the study's tables print them"
exit "$failed"
