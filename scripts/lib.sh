# Shared by the build and test scripts: installs Debian packages that are
# missing, running apt-get update at most once per run.
need_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if [ -z "${QUENTRAVOLIS_APT_UPDATED:-}" ]; then
    "${sudo[@]}" apt-get update -qq
    export QUENTRAVOLIS_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" </dev/null
}

jobs() { nproc 2>/dev/null || echo 2; }
