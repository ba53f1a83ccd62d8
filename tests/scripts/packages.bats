# need_packages waits for the locks of apt and dpkg that another process
# holds, as unattended upgrades do on a fresh machine.
load fakes

# apt-get as these tests need it: its one lock is the file $lock, held with
# flock. Like apt-get, install waits for it DPkg::Lock::Timeout seconds (none
# unless told), and update never waits. Each call is logged to $calls.
fake_apt_get() {
  lock=$BATS_TEST_TMPDIR/lock calls=$BATS_TEST_TMPDIR/calls
  export lock calls
  fake apt-get '
timeout=0 command=
while [ $# -gt 0 ]; do
  case $1 in
    -o) [[ $2 == DPkg::Lock::Timeout=* ]] && timeout=${2#*=}; shift 2 ;;
    update | install) command=$1; shift ;;
    *) shift ;;
  esac
done
echo "$command" >>"$calls"
[ "$command" = update ] && timeout=0
exec 9>"$lock"
if [ "$timeout" -eq 0 ]; then flock -n 9; else flock -w "$timeout" 9; fi || {
  echo "E: Could not get lock $lock. It is held by process 1 (unattended-upgr)"
  echo "E: Unable to lock directory /var/lib/apt/lists/"
  exit 100
}'
  # Nothing is installed yet.
  fake dpkg-query 'exit 1'
}

# hold_lock SECONDS: another process holds the lock that long, from now.
hold_lock() {
  flock "$lock" sleep "$1" 3>&- &
  until ! flock -n "$lock" true; do sleep 0.05; done
}

@test "need_packages waits for the dpkg lock that another process holds" {
  fake_apt_get
  source "$repo/scripts/lib.sh"
  export QUENTRAVOLIS_APT_UPDATED=1  # the package lists are recent
  hold_lock 3
  SECONDS=0
  run need_packages some-package
  echo "status $status after $SECONDS s: $output"
  [ "$status" -eq 0 ]
  [ "$SECONDS" -ge 2 ]
  [ "$(cat "$calls")" = install ]
}

@test "the package lists are updated once the other process lets their lock go" {
  fake_apt_get
  source "$repo/scripts/lib.sh"
  lock_retry_seconds=1
  hold_lock 2
  run update_package_lists
  echo "status $status: $output; calls: $(paste -sd' ' "$calls")"
  [ "$status" -eq 0 ]
  [ "$(grep -c update "$calls")" -ge 2 ]
}

@test "need_packages names what it could not install" {
  fake_apt_get
  fake apt-get 'echo "E: Unable to locate package $*"; exit 100'
  source "$repo/scripts/lib.sh"
  export QUENTRAVOLIS_APT_UPDATED=1
  run need_packages some-package other-package
  echo "$output"
  [ "$status" -eq 1 ]
  [[ $output == *"missing some-package other-package, which apt-get could not install"* ]]
}
