#!/bin/sh
# The built tool: a deck on standard output with status 0, and for a
# frequency it cannot model one line on standard error, nothing on standard
# output and status 1.
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
"$tool" 14.2 >"$dir/out" 2>"$dir/err"
status=$?
if [ "$status" != 0 ] || [ -s "$dir/err" ] || ! grep -q '^EN$' "$dir/out"; then
  echo "14.2: status $status, expected a deck"; cat "$dir/err"; failed=1
fi
for frequency in 0 -14.2 +INF 400 x; do
  "$tool" "$frequency" >"$dir/out" 2>"$dir/err"
  status=$?
  lines=$(wc -l <"$dir/err")
  if [ "$status" != 1 ] || [ -s "$dir/out" ] || [ "$lines" != 1 ]; then
    echo "$frequency: status $status, $lines lines on standard error, expected 1 and 1"; cat "$dir/err"; failed=1
  fi
done
"$tool" --segments >"$dir/out" 2>"$dir/err"
[ $? = 2 ] || { echo "--segments without a count: expected status 2"; failed=1; }
[ "$failed" = 0 ] && echo "nec_deck: decks and rejections as expected"
exit "$failed"
