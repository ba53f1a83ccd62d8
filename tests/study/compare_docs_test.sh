#!/bin/sh
# compare_docs.sh, which the study's test study_docs runs, passes the
# committed docs/ against a copy of itself and fails, saying why, on each
# difference that it exists to catch: a table, the page or a plot changed, a
# plot missing or cut short, the manual page's offset out of date.
#
#   compare_docs_test.sh SOURCE_DIR
source=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# Copies of the committed docs/ and manual page, the one in fresh/ changed by
# CHANGE (a shell command run in $dir); the comparison's status.
compared() {
  rm -rf "$dir/committed" "$dir/fresh"
  mkdir "$dir/committed" "$dir/fresh"
  cp "$source"/docs/performance.* "$source"/docs/*-14.2.svg "$dir/committed/"
  cp "$dir"/committed/* "$dir/fresh/"
  cp "$source/man/quentravolis.1" "$dir/manual"
  (cd "$dir" && eval "$1") || echo "cannot make the change: $1"
  sh "$source/study/compare_docs.sh" "$dir/committed" "$dir/fresh" "$dir/manual" >"$dir/out" 2>&1
}

compared true || { echo "the committed docs/ against itself: status $?"; cat "$dir/out"; failed=1; }

# Each row: the change, then ' => ' and what the comparison must say.
while IFS= read -r row; do
  change=${row%% => *} says=${row#* => }
  if compared "$change"; then
    echo "passed after: $change"
    failed=1
  elif ! grep -qF "$says" "$dir/out"; then
    echo "after $change: expected '$says' in:"
    cat "$dir/out"
    failed=1
  fi
done <<'ROWS'
sed -i '2s/3\./4./' fresh/performance.tsv => committed/performance.tsv differs
sed -i '$s/$/ /' fresh/performance.md => committed/performance.md differs
echo '<!-- -->' >>fresh/swr-14.2.svg => committed/swr-14.2.svg differs
rm committed/pattern-14.2.svg => committed/pattern-14.2.svg is missing
head -c 9000 fresh/swr-14.2.svg >committed/swr-14.2.svg; cp committed/swr-14.2.svg fresh/ => 9000 bytes, expected a whole SVG
sed -i 's/^about \([0-9.]*\) % below F\.$/about 9.9 % below F./' fresh/performance.md => manual should say to design about 9.9 % below
ROWS
[ "$failed" = 0 ] && echo "compare_docs: passes docs/ as committed, fails on each difference"
exit "$failed"
