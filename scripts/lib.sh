# shellcheck shell=bash
# Shared by the build and test scripts.

# Builds use every core: cmake --build and the workflow presets read the
# first. The second is for ctest without a test preset; a test preset runs
# its own number of jobs (CMakePresets.json), which wins over it.
job_count() { nproc 2>/dev/null || echo 2; }
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(job_count)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(job_count)}

# Builds that each keep a core idle in their configure step and their link
# run side by side: start_job runs a command in the background, at most
# $(job_count) at a time; wait_jobs waits for every one started and fails
# when any failed, once all have ended.
background_jobs=()
start_job() {
  while [ "$(jobs -rp | wc -l)" -ge "$(job_count)" ]; do wait -n || true; done
  "$@" &
  background_jobs+=($!)
}
wait_jobs() {
  local job failed=0
  for job in "${background_jobs[@]}"; do wait "$job" || failed=1; done
  background_jobs=()
  return "$failed"
}

# The name of a script (this one unless a path is given) as its messages
# begin with it: without its folder, number and suffix (scripts/stages/
# 60-platforms.sh is "platforms").
script_name() {
  local name=${1:-$0}
  name=${name##*/}
  name=${name%.sh}
  echo "${name#[0-9][0-9]-}"
}

# Ends the script with one line on standard error naming what failed.
fail() {
  echo "$(script_name): FAILED: $*" >&2
  exit 1
}

# Runs a step quietly: its output goes to $step_log, which is shown only when
# the step fails, and then the script fails.
step_log=build/step.log
quiet() {
  mkdir -p "$(dirname "$step_log")"
  "$@" >"$step_log" 2>&1 && return 0
  cat "$step_log"
  fail "$*"
}

# Under CI: CI set to anything but "false" (CI systems say "true", some "1").
under_ci() {
  [ -n "${CI:-}" ] && [ "$CI" != false ]
}

# Under CI every stage must run, so none may be left out.
refuse_skip_under_ci() {
  [ -z "${1:-}" ] && return 0
  under_ci || return 0
  echo "$(script_name): under CI no stage may be left out (QUENTRAVOLIS_SKIP=\"$1\")" >&2
  return 1
}

# The Debian packages each kind of build needs, named once.
# Native builds and their tests.
native_test_packages=(cmake g++ make libgtest-dev libgmock-dev libmpfr-dev bats nec2c)
# The aarch64 cross compiler and its C library.
aarch64_packages=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu libc6-dev-arm64-cross)
# The armhf cross compiler and its C library.
armhf_packages=(g++-arm-linux-gnueabihf binutils-arm-linux-gnueabihf libc6-dev-armhf-cross)
# The Windows cross compiler, its C library and the compiler's runtime.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix-runtime
  binutils-mingw-w64-x86-64)
# The wasm32-wasi build with Debian's clang 14, and node that makes the page.
wasm_packages=(clang clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
  libclang-rt-14-dev-wasm32 nodejs)
# The three browser engines the page is tested in (WebKit's driver under a
# virtual display), the printed page's reader, and fonts for stable layouts.
browser_packages=(chromium chromium-driver firefox-esr webkit2gtk-driver xvfb poppler-utils fonts-dejavu-core)

# Runs a command as root: itself when root already, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get, waiting up to ten minutes for the dpkg lock that another process
# may hold (unattended upgrades do on a fresh machine).
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

# apt-get update does not wait for the lock of the package lists itself:
# this waits up to ten minutes for it, looking again every
# $lock_retry_seconds, and tries once more after a failure of another kind.
lock_retry_seconds=10
update_package_lists() {
  local output failures=0 waited
  for ((waited = 0; ; waited += lock_retry_seconds)); do
    output=$(as_root "${apt[@]}" update -qq 2>&1) && return 0
    if [[ $output == *"Unable to lock"* ]] && ((waited < 600)); then
      sleep "$lock_retry_seconds"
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
  echo "$(script_name): missing ${missing[*]}, which apt-get could not install;" \
    "install them (sudo apt-get install ${missing[*]}) and run again" >&2
  return 1
}

# Lets dpkg install packages of another architecture (arm64, armhf) beside this
# machine's own.
need_foreign_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  if ! as_root dpkg --add-architecture "$1"; then
    echo "$(script_name): dpkg does not take packages for $1; run sudo dpkg --add-architecture $1 and run again" >&2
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
    echo "$(script_name): no $entries to take a deb-src entry from; add one for Debian's sources and run again" >&2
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
