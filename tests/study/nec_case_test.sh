#!/bin/sh
# nec_case with Debian's nec2c: the 14.2 MHz design's whole case, pinned
# where a change of the search would show (the decks it ran, F'), and the
# study's row for a sweep that stays below 2:1 at both ends.
#
#   nec_case_test.sh NEC_CASE NEC2C
tool=$1 nec2c=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "$*"; failed=1; }
value() { sed -n "s/.*\"$1\":\\([^,}]*\\).*/\\1/p" "$dir/case.json"; }

"$tool" --nec2c "$nec2c" --jobs 4 14.2 >"$dir/case.json" || fail "14.2: status $?"
# F' and the search's cost: the hemisphere in 8 bands, the sweep in 3 decks
# of 17 frequencies at most, the window of 5 frequencies in 1, the gain at
# the minimum and one design tried; 53 frequencies in all.
grep -q '"centre":{"text":"13.7473","minimum_mhz":14.20' "$dir/case.json" || fail "14.2: F' is not 13.7473: $(grep -o '"centre":{[^}]*}' "$dir/case.json")"
[ "$(value decks)" = 14 ] || fail "14.2: $(value decks) decks, expected 14"
[ "$(value frequencies)" = 53 ] || fail "14.2: $(value frequencies) frequencies, expected 53"
grep -q '"minimum":{"mhz":14.667' "$dir/case.json" || fail "14.2: minimum $(grep -o '"minimum":{[^}]*}' "$dir/case.json")"

# From +2 % to +4 % the SWR never reaches 2: the span is open at both ends.
"$tool" --nec2c "$nec2c" --sweep 2 0.1 21 --no-centre --tables "$dir/open" 14.2 free 14.2 || fail "open: status $?"
row=$(tail -n 1 "$dir/open.tsv")
case "$row" in
  *"	<14.484	>14.768	51	2") ;;
  *) fail "open span: the row ends otherwise: $row" ;;
esac
[ "$(wc -l <"$dir/open.curve")" = 21 ] || fail "open: the curve has not 21 points"

# A frequency that cannot be modelled: one line, status 1.
"$tool" --nec2c "$nec2c" 400 >"$dir/out" 2>"$dir/err"
status=$?
if [ "$status" != 1 ] || ! grep -q '^nec_case: too small to model: ' "$dir/err"; then
  fail "400: status $status, expected 1 and the reason in plain words:"; cat "$dir/err"
fi
[ "$failed" = 0 ] && echo "nec_case: the 14.2 MHz case as pinned"
exit "$failed"
