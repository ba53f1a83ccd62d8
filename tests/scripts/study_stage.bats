# The study stage fails when the study, run afresh, does not give the docs/
# that are committed.
load fakes

# A tree with the study stage and a committed study; the study run afresh
# gives the same, except what CHANGE (a sed script) does to performance.md.
setup_study() {
  copy scripts/lib.sh scripts/stages/85-study.sh
  write docs/performance.md $'# Performance\nabout 2.6 % below F.\n| 14.2 | 1.21 |'
  write docs/performance.tsv $'band\tswr\n14.2\t1.21'
  local plot
  for plot in swr-14.2.svg pattern-14.2.svg; do
    { echo '<svg>'; head -c 12000 /dev/zero | tr '\0' ' '; echo '</svg>'; } >"$tree/docs/$plot"
  done
  write man/quentravolis.1 'design about 2.6\ % below the frequency'
  write scripts/study.sh "cp docs/* \"\$1\"/; sed -i '$1' \"\$1\"/performance.md"
  # Where the comparison is a CTest test, the test reports the difference.
  fake ctest 'echo "docs/performance.md differs from a fresh run"; exit 1'
  fake cmake 'case " $* " in *" --workflow "* | *" --build "*) ctest ;; esac'
}

@test "a table that differs from docs/ fails the study stage and is named" {
  setup_study 's/1\.21/1.22/'
  run bash "$tree/scripts/stages/85-study.sh"
  echo "$output"
  [ "$status" -ne 0 ]
  [[ $output == *"docs/performance.md differs from a fresh run"* ]]
  [[ $output != *"performance.tsv differs"* ]]
  [[ $output != *"missing"* ]]
}
