# scripts/test.sh leaves stages out only where that is allowed: never under
# CI, which CI systems announce with CI=true (some with 1 or yes).
load fakes

setup_tree() {
  copy scripts/test.sh scripts/lib.sh
  fake cmake 'exit 0'
  write scripts/stages/10-one.sh $'# Proves: one\necho "stage one ran"'
  write scripts/stages/20-two.sh $'# Proves: two\necho "stage two ran"'
}

@test "QUENTRAVOLIS_SKIP is refused under any CI but false, before a stage runs" {
  setup_tree
  for ci in true 1 yes TRUE; do
    CI=$ci QUENTRAVOLIS_SKIP=two run bash "$tree/scripts/test.sh"
    echo "CI=$ci: status $status: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"under CI no stage may be left out"* ]]
    [[ $output != *"stage one ran"* ]]
  done
}

@test "QUENTRAVOLIS_SKIP leaves a stage out where CI is unset, empty or false, and says so" {
  setup_tree
  for ci in unset "" false; do
    if [ "$ci" = unset ]; then
      QUENTRAVOLIS_SKIP=two run env -u CI bash "$tree/scripts/test.sh"
    else
      CI=$ci QUENTRAVOLIS_SKIP=two run bash "$tree/scripts/test.sh"
    fi
    echo "CI=$ci: status $status: $output"
    [ "$status" -eq 0 ]
    [[ $output == *"stage one ran"* ]]
    [[ $output != *"stage two ran"* ]]
    [[ $output == *"left out (QUENTRAVOLIS_SKIP) and are NOT proven: two: two."* ]]
  done
}

@test "under CI with nothing left out every stage runs" {
  setup_tree
  CI=true run bash "$tree/scripts/test.sh"
  echo "$output"
  [ "$status" -eq 0 ]
  [[ $output == *"stage one ran"*"stage two ran"*"All suites passed."* ]]
}
