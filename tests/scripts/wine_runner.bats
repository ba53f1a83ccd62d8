# The Windows programs' runner, cmake/runners/wine-run.sh, runs each program
# in the prefix it is given, made there first, or in one of the user's own;
# a program of its own boots the server first, so that no caller's stream is held.
load fakes

# The runner with fakes of wine's loader and server in place of Debian's:
# each says which prefix it works in; wineboot makes the prefix.
setup_wine() {
  copy cmake/runners/wine-run.sh
  runner=$tree/cmake/runners/wine-run.sh
  sed -i "s#/usr/lib/wine/#$fakes/#" "$runner"
  fake wine64 '[ "$1" != wineboot ] || { mkdir -p "$WINEPREFIX"; touch "$WINEPREFIX/system.reg"; }; echo "wine64 in $WINEPREFIX: $*"'
  fake wineserver 'echo "wineserver in $WINEPREFIX: $*"'
  export TMPDIR=$BATS_TEST_TMPDIR/tmp
  mkdir -p "$TMPDIR"
}

@test "wine-run.sh makes and uses the prefix \$WINEPREFIX names, and none of the user's" {
  setup_wine
  WINEPREFIX=$BATS_TEST_TMPDIR/ci/prefix run "$runner" program.exe 14.2
  echo "$output"
  [ "$status" -eq 0 ]
  [[ $output == *"wine64 in $BATS_TEST_TMPDIR/ci/prefix: program.exe 14.2"* ]]
  [ -f "$BATS_TEST_TMPDIR/ci/prefix/system.reg" ]
  [ -z "$(ls "$TMPDIR")" ]
}

@test "without \$WINEPREFIX, wine-run.sh uses one prefix per user under the temporary directory" {
  setup_wine
  unset WINEPREFIX
  run "$runner" program.exe
  echo "$output"
  [ "$status" -eq 0 ]
  [[ $output == *"wine64 in $TMPDIR/quentravolis-wine-$(id -u): program.exe"* ]]
  [ -f "$TMPDIR/quentravolis-wine-$(id -u)/system.reg" ]
}

@test "wine-run.sh runs a program with none of the caller's streams before the caller's, whether a server is up or not" {
  setup_wine
  export WINEPREFIX=$BATS_TEST_TMPDIR/prefix calls=$BATS_TEST_TMPDIR/calls
  # wineserver -p60 starts a server, which outlives the run with what it was
  # given open, unless $RUNNING says one is up already.
  fake wineserver '[ "$1" = -p60 ] || exit 0; [ -z "${RUNNING:-}" ] || exit 2
sleep 60 </dev/null >/dev/null 2>&1 3>&- & echo $! >>"$BATS_TEST_TMPDIR/servers"'
  fake wine64 '[ "$*" != "wineboot --init" ] || { mkdir -p "$WINEPREFIX"; touch "$WINEPREFIX/system.reg"; }
echo "$* (standard error $(readlink /proc/$$/fd/2))" >>"$calls"'
  "$runner"
  for running in "" 1; do
    : >"$calls"
    RUNNING=$running "$runner" program.exe 2>"$BATS_TEST_TMPDIR/stderr"
    echo "running: ${running:-no}"
    cat "$calls"
    diff "$calls" - <<EOF
cmd /c exit (standard error /dev/null)
program.exe (standard error $BATS_TEST_TMPDIR/stderr)
EOF
    # The server it started keeps no lock that the next run would wait for.
    flock -n "$WINEPREFIX.lock" true
  done
  kill $(cat "$BATS_TEST_TMPDIR/servers")
}

@test "wine-run.sh starts every wine program without address randomisation, so that no heap lands on wine's own pages" {
  setup_wine
  export WINEPREFIX=$BATS_TEST_TMPDIR/prefix calls=$BATS_TEST_TMPDIR/calls
  # Each program says whether the kernel randomises its addresses
  # (ADDR_NO_RANDOMIZE, 0x0040000, in its personality).
  fake wine64 '[ "$*" != "wineboot --init" ] || { mkdir -p "$WINEPREFIX"; touch "$WINEPREFIX/system.reg"; }
echo "$*: $(( 0x$(cat /proc/$$/personality) & 0x0040000 ? 1 : 0 ))" >>"$calls"'
  "$runner" program.exe 14.2
  cat "$calls"
  diff "$calls" - <<EOF2
wineboot --init: 1
cmd /c exit: 1
program.exe 14.2: 1
EOF2
}
