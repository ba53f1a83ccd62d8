# shellcheck shell=bash
# Shared by the build and test scripts.

# Builds and tests use every core; cmake --build, ctest and their workflow
# presets read these.
job_count() { nproc 2>/dev/null || echo 2; }
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(job_count)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(job_count)}

# Runs a command as root: itself when root already, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get, waiting up to ten minutes for the dpkg lock that another process
# may hold (unattended upgrades do on a fresh machine).
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

# apt-get update does not wait for the lock of the package lists itself:
# this waits up to ten minutes for it, and tries once more after a failure
# of another kind.
update_package_lists() {
  local output failures=0 waited
  for ((waited = 0; ; waited += 10)); do
    output=$(as_root "${apt[@]}" update -qq 2>&1) && return 0
    if [[ $output == *"Unable to lock"* ]] && ((waited < 600)); then
      sleep 10
      continue
    fi
    printf '%s\n' "$output" >&2
    ((failures++ == 0)) || return 1
  done
}

# Installs the Debian packages that are missing, updating the package lists
# first, once per run. Fails with one line naming what is missing.
need_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -z "${QUENTRAVOLIS_APT_UPDATED:-}" ]; then
    # Lists that cannot be updated may still be recent enough to install from.
    update_package_lists || true
    export QUENTRAVOLIS_APT_UPDATED=1
  fi
  as_root "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" </dev/null && return 0
  echo "${0##*/}: missing ${missing[*]}, which apt-get could not install;" \
    "install them (sudo apt-get install ${missing[*]}) and run again" >&2
  return 1
}

# Lets dpkg install packages of another architecture (arm64) beside this
# machine's own.
need_foreign_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  if ! as_root dpkg --add-architecture "$1"; then
    echo "${0##*/}: dpkg does not take packages for $1; run sudo dpkg --add-architecture $1 and run again" >&2
    return 1
  fi
  unset QUENTRAVOLIS_APT_UPDATED
}

# Lets apt-get fetch Debian's source packages: a deb-src entry beside each
# binary entry of the machine's deb822 sources, same archive, suites and
# signing key, so that apt-get source checks what it fetches as apt-get
# install does.
need_source_archive() {
  local entries=/etc/apt/sources.list.d/debian.sources
  local sources=/etc/apt/sources.list.d/quentravolis-deb-src.sources
  [ -f "$sources" ] && return 0
  if [ ! -f "$entries" ]; then
    echo "${0##*/}: no $entries to take a deb-src entry from; add one for Debian's sources and run again" >&2
    return 1
  fi
  awk '
    function flush() { if (binary) printf "%s%s", (written++ ? "\n" : ""), entry; entry = ""; binary = 0 }
    /^[ \t]*$/ { flush(); next }
    /^Types:/ { binary = $0 ~ /[ \t]deb([ \t]|$)/; $0 = "Types: deb-src" }
    { entry = entry $0 "\n" }
    END { flush() }' "$entries" | as_root tee "$sources" >/dev/null
  update_package_lists
  export QUENTRAVOLIS_APT_UPDATED=1
}

# A scratch folder for the stage in $work, removed when the stage ends, with
# a fresh wine prefix in it (the first Windows run makes it) whose server is
# stopped then too.
scratch_with_wine_prefix() {
  work=$(mktemp -d)
  export WINEPREFIX="$work/wine-prefix"
  trap 'remove_scratch' EXIT
}
remove_scratch() {
  [ -d "$WINEPREFIX" ] && /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
