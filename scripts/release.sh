#!/usr/bin/env bash
# Fills dist/ with every release artifact: the Debian packages for amd64,
# arm64 and armhf, the static programs for Linux x86-64, aarch64 and ARMv7
# (armhf), the Windows zip, the web page, and SHA256SUMS over them; every
# package carries the page among its documents. Two runs from two checkouts
# of one commit give the same bytes: every date is the last commit's, source
# paths are mapped out of the programs, archive members have a fixed order,
# owner and time.
#   bash scripts/release.sh [CMAKE ARGUMENT...]
# The arguments go to every build's configure, e.g.
#   -DQUENTRAVOLIS_MAINTAINER="Your Name <you@example.net>" for the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

# The Linux platforms, one a line: Debian's name of the architecture (the
# preset dist-deb-ARCH builds its package), the machine's (dist-static-MACHINE
# builds its static program), the package of the C library that the static
# program carries, and the cross compiler's packages where there is one.
linux_platforms=(
  "amd64 x86_64 libc6-dev"
  "arm64 aarch64 libc6-dev-arm64-cross ${aarch64_packages[*]}"
  "armhf armv7 libc6-dev-armhf-cross ${armhf_packages[*]}"
)

# Every build but the amd64 ones is a cross build from x86-64.
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  fail "the release is built on an amd64 Debian machine, not $(dpkg --print-architecture)"
fi
packages=(cmake make g++ git gzip tar zip file binutils dpkg-dev "${windows_packages[@]}" "${wasm_packages[@]}")
for platform in "${linux_platforms[@]}"; do
  read -r arch _ more <<<"$platform"
  read -ra more <<<"$more"
  packages+=("${more[@]}")
  # dpkg-shlibdeps computes a cross package's Depends from dpkg's own C
  # library for its architecture, installed beside this machine's.
  if [ "$arch" != amd64 ]; then
    need_foreign_architecture "$arch"
    packages+=("libc6:$arch")
  fi
done
need_packages "${packages[@]}"

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022
stage=build/dist-stage
step_log=$stage/step.log
rm -rf dist "$stage"
mkdir -p dist "$stage"

# build PRESET [ARGUMENT...]: a fresh build by the workflow PRESET
# (build/PRESET), with this script's arguments and the ARGUMENTs given to its
# first configure.
build() {
  local preset=$1
  shift
  local all=("${arguments[@]}" "$@")
  rm -rf "build/$preset"
  [ ${#all[@]} -eq 0 ] || quiet cmake --preset "$preset" "${all[@]}"
  quiet cmake --workflow --preset "$preset"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/$preset/CMakeCache.txt")
}

# installed PRESET: the stripped program of build/PRESET as cmake --install
# leaves it, in the folder it prints.
installed() {
  rm -rf "$stage/install-$1"
  quiet cmake --install "build/$1" --strip --prefix "$PWD/$stage/install-$1"
  echo "$stage/install-$1"
}

# package_source PACKAGE: the Debian package and version a library came from.
package_source() {
  dpkg-query -W -f='${Package} ${Version} (source package ${source:Package})' "$1"
}

# archive_tree DIR: fixed modes and times for everything under DIR, as an
# archive of it records them.
archive_tree() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -perm /111 -exec chmod 0755 {} +
  find "$1" -type f ! -perm /111 -exec chmod 0644 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# crlf: text with Windows line ends.
crlf() { sed 's/$/\r/'; }

# deb ARCH: the Debian package for ARCH, linked against the shared C library
# with Debian's hardening flags for ARCH, with the web page among its
# documents.
deb() {
  build "dist-deb-$1" -DQUENTRAVOLIS_WEB_PAGE="$PWD/$page"
  cp "build/dist-deb-$1/cpack/quentravolis_${version}_$1.deb" dist/
}

# study_documents DIR: the performance study and the web page, as the Debian
# package has them in /usr/share/doc/quentravolis, in DIR/docs.
study_documents() {
  mkdir -p "$1/docs"
  cp docs/performance.md docs/performance.tsv docs/*.svg "$1/docs/"
  cp "$page" "$1/docs/quentravolis.html"
}

# tarball MACHINE C_LIBRARY: the static program for Linux on MACHINE, with
# its manual page, a user's README, the performance study, the web page and
# the licence, which names the C library.
tarball() {
  local machine=$1 c_library=$2
  build "dist-static-$machine"
  local name=quentravolis-$version-linux-$machine
  local top=$stage/$name
  mkdir -p "$top"
  cp "$(installed "dist-static-$machine")/bin/quentravolis" man/quentravolis.1 "$top/"
  cp packaging/linux/README "$top/README"
  study_documents "$top"
  { cat LICENSE
    sed "s/@C_LIBRARY@/$(package_source "$c_library")/" packaging/notices/linux-static.txt
  } >"$top/LICENSE.txt"
  archive_tree "$top"
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --format=gnu -cf - "$name" | gzip -9n >"dist/$name.tar.gz"
}

# windows_zip: the static program for 64-bit Windows in the one folder of a
# zip, with a README for the Command Prompt and PowerShell, a .cmd for a
# double click, the performance study and the web page.
windows_zip() {
  # Stripped by the linker (the preset): strip(1) would stamp the program
  # with a time.
  build dist-windows
  local name=quentravolis-$version-win64
  local top=$stage/$name
  mkdir -p "$top"
  cp build/dist-windows/quentravolis.exe "$top/"
  sed "s/@VERSION@/$version/" packaging/windows/README.txt | crlf >"$top/README.txt"
  crlf <packaging/windows/run-quentravolis.cmd >"$top/run-quentravolis.cmd"
  study_documents "$top"
  { cat LICENSE
    sed -e "s/@C_LIBRARY@/$(package_source mingw-w64-x86-64-dev)/" \
      -e "s/@GCC_RUNTIME@/$(package_source gcc-mingw-w64-x86-64-posix-runtime)/" packaging/notices/windows.txt
    cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
  } | crlf >"$top/LICENSE.txt"
  archive_tree "$top"
  rm -f "dist/$name.zip"
  # Members named one by one (a glob sorts in the C locale): their order is
  # fixed, not the file system's.
  (cd "$stage" && zip -X -9 -q "../../dist/$name.zip" "$name/" "$name/quentravolis.exe" \
    "$name/run-quentravolis.cmd" "$name/README.txt" "$name/LICENSE.txt" "$name/docs/" "$name"/docs/*)
}

# web_page: the web edition, one HTML file with the program and the
# simulation engine nec2c inside, and its licence texts beside it; every
# package then carries the same page. The engine is built from Debian's
# source package, which apt-get source fetches.
web_page() {
  need_source_archive
  build dist-web
  page=dist/quentravolis-$version.html
  cp build/dist-web/quentravolis.html "$page"
  local nec2c
  nec2c="nec2c $(sed -n 's/^QUENTRAVOLIS_NEC2C_VERSION:STRING=//p' build/dist-web/CMakeCache.txt)"
  { cat LICENSE
    sed -e "s/@VERSION@/$version/" -e "s/@NEC2C@/$nec2c/" packaging/notices/web.txt
  } >"dist/quentravolis-$version.html.LICENSE.txt"
}

# sums: SHA256SUMS over every artifact in dist/.
sums() {
  (cd dist && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs sha256sum >SHA256SUMS)
}

# One artifact's build and packing, with a log of its own for its steps.
artifact() {  # function, its arguments...
  local step_log=$stage/$1-${2:-}.log
  "$@"
}

arguments=("$@")
# The packages carry the page: it comes first, then every other artifact,
# side by side.
web_page
for platform in "${linux_platforms[@]}"; do
  read -r arch machine c_library _ <<<"$platform"
  start_job artifact deb "$arch"
  start_job artifact tarball "$machine" "$c_library"
done
start_job artifact windows_zip
wait_jobs || fail "an artifact could not be made (its log above)"
sums
rm -rf "$stage"
echo "release: quentravolis $version, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -d "@$SOURCE_DATE_EPOCH" -u '+%Y-%m-%d %H:%M:%S UTC'))"
(cd dist && ls -l --time-style=+ | sed 1d | awk '{ printf "  %9d  %s\n", $5, $NF }')
