#!/usr/bin/env bash
# Installs the program the way a user would and runs the installed copy on
# 14.2, comparing its transcript with the golden one.
#   package_test.sh install BUILD_DIR GOLDEN [CONFIG [PAGE]]  cmake --install into a scratch prefix
#   package_test.sh deb     BUILD_DIR GOLDEN [CONFIG [PAGE]]  cpack a .deb, unpack it with dpkg -x
# PAGE, the web page the build was configured to install (QUENTRAVOLIS_WEB_PAGE),
# must then be installed beside the study, byte for byte.
# Exits 77 (skipped) when the Debian tools are missing.
set -euo pipefail
mode=$1 build=$2 golden=$3 config=${4:-} web_page=${5:-}
config_args=()
[ -n "$config" ] && config_args=(--config "$config")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quentravolis-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

case $mode in
  install)
    cmake --install "$build" --prefix "$scratch/prefix" "${config_args[@]}" >"$scratch/log" ||
      { cat "$scratch/log"; exit 1; }
    prefix=$scratch/prefix
    ;;
  deb)
    for tool in dpkg-deb dpkg-shlibdeps; do
      command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (dpkg-dev)"; exit 77; }
    done
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" ${config:+-C "$config"} \
      >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
    debs=("$scratch"/out/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb"; ls -l "$scratch/out"; exit 1; }
    echo "${debs[0]##*/}:"
    dpkg-deb --field "${debs[0]}" Package Version Architecture Section Priority Depends Maintainer Description
    dpkg-deb --contents "${debs[0]}"
    dpkg -x "${debs[0]}" "$scratch/root"
    prefix=$scratch/root/usr
    ;;
  *)
    echo "usage: $0 install|deb BUILD_DIR GOLDEN [CONFIG]" >&2
    exit 2
    ;;
esac

program=$prefix/bin/quentravolis
pages=("$prefix"/share/man/man1/quentravolis.1*)
[ -x "$program" ] || { echo "not installed: bin/quentravolis"; exit 1; }
[ -f "${pages[0]}" ] || { echo "not installed: share/man/man1/quentravolis.1"; exit 1; }
if command -v man >/dev/null; then
  MANWIDTH=80 man --warnings -l "${pages[0]}" >"$scratch/page.txt" ||
    { echo "man -l cannot show the installed page"; exit 1; }
  grep -q 'quentravolis' "$scratch/page.txt" || { echo "the installed page shows nothing"; exit 1; }
fi

# The performance study, where the manual page says it is: every file its
# report links to installed beside it.
study=$prefix/share/doc/quentravolis
[ -f "$study/performance.md" ] || { echo "not installed: share/doc/quentravolis/performance.md"; exit 1; }
links=0
for linked in $(grep -oE '\]\([^):]+\)' "$study/performance.md" | sed 's/^](//; s/)$//'); do
  [ -f "$study/$linked" ] || { echo "performance.md links to $linked, which is not installed beside it"; exit 1; }
  links=$((links + 1))
done

page_said=
if [ -n "$web_page" ]; then
  cmp -s "$web_page" "$study/quentravolis.html" ||
    { echo "not installed: share/doc/quentravolis/quentravolis.html, the page $web_page"; exit 1; }
  page_said=", the web page quentravolis.html"
fi

status=0
printf '14.2\n' | "$program" >"$scratch/run.txt" || status=$?
[ "$status" -eq 0 ] || { echo "installed program exited with $status"; exit 1; }
if [ ! -f "$golden" ]; then
  # Without the golden transcript, the program of this build is the reference.
  golden=$scratch/expected.txt
  printf '14.2\n' | "$build/quentravolis" >"$golden"
fi
cmp "$golden" "$scratch/run.txt" || { echo "the installed program's transcript differs from $golden"; exit 1; }
echo "installed (${mode}): ${program#"$scratch"/}, ${pages[0]#"$scratch"/}, ${study#"$scratch"/}/performance.md" \
  "and the $links files it links to$page_said; 14.2 transcript matches"
