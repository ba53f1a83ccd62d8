#!/usr/bin/env bash
# Fills dist/ with every release artifact: the Debian packages for amd64 and
# arm64, the static programs for Linux x86-64 and aarch64, the Windows zip,
# the web page, and SHA256SUMS over them. Two runs from two checkouts of one commit give
# the same bytes: every date is the last commit's, source paths are mapped
# out of the programs, archive members have a fixed order, owner and time.
#   bash scripts/release.sh [CMAKE ARGUMENT...]
# The arguments go to every build, e.g.
#   -DQUENTRAVOLIS_MAINTAINER="Your Name <you@example.net>" for the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

# Every build but the amd64 ones is a cross build from x86-64.
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "release: FAILED: the release is built on an amd64 Debian machine, not $(dpkg --print-architecture)" >&2
  exit 1
fi

# dpkg-shlibdeps computes the arm64 package's Depends from dpkg's own arm64
# C library, installed beside this machine's.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" dpkg --add-architecture arm64
  unset QUENTRAVOLIS_APT_UPDATED
fi
need_packages cmake make g++ git gzip tar zip file binutils dpkg-dev \
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu libc6:arm64 \
  g++-mingw-w64-x86-64-posix libc6-dev libc6-dev-arm64-cross mingw-w64-x86-64-dev \
  gcc-mingw-w64-x86-64-posix-runtime \
  clang clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022
aarch64=(--toolchain cmake/toolchains/aarch64-linux-gnu.cmake)
windows=(--toolchain cmake/toolchains/x86_64-w64-mingw32.cmake)
stage=build/dist-stage
rm -rf dist "$stage"
mkdir -p dist "$stage"

# Runs a step quietly; its output is shown only when it fails.
quiet() {
  if ! "$@" >"$stage/step.log" 2>&1; then
    cat "$stage/step.log"
    echo "release: FAILED: $*" >&2
    exit 1
  fi
}

# build NAME [CMAKE ARGUMENT...]: a fresh release build of the program, its
# manual page and its package documents in build/dist-NAME.
build() {
  local dir=build/dist-$1
  shift
  rm -rf "$dir"
  quiet cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUENTRAVOLIS_TESTS=OFF "$@" "${arguments[@]}"
  quiet cmake --build "$dir" -j "$(job_count)"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
}

# installed NAME: the stripped program of build/dist-NAME as cmake --install
# leaves it, in the folder it prints.
installed() {
  rm -rf "$stage/install-$1"
  quiet cmake --install "build/dist-$1" --strip --prefix "$PWD/$stage/install-$1"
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

# deb ARCH [CMAKE ARGUMENT...]: the Debian package for ARCH, linked against
# the shared C library with Debian's hardening flags for ARCH.
deb() {
  local arch=$1
  shift
  local flags=(env DEB_HOST_ARCH="$arch" DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get)
  build "deb-$arch" -DQUENTRAVOLIS_STATIC=OFF \
    -DCMAKE_CXX_FLAGS="$("${flags[@]}" CPPFLAGS) $("${flags[@]}" CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$("${flags[@]}" LDFLAGS)" "$@"
  local dir=build/dist-deb-$arch
  DEB_HOST_ARCH=$arch quiet cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$dir/cpack"
  cp "$dir/cpack/quentravolis_${version}_$arch.deb" dist/
}

# tarball MACHINE [CMAKE ARGUMENT...]: the static program for Linux on
# MACHINE, with its manual page, the README and the licence.
tarball() {
  local machine=$1
  shift
  build "static-$machine" "$@"
  local name=quentravolis-$version-linux-$machine
  local top=$stage/$name
  mkdir -p "$top"
  cp "$(installed "static-$machine")/bin/quentravolis" man/quentravolis.1 "$top/"
  cp README.md "$top/README.md"
  { cat LICENSE
    sed "s/@C_LIBRARY@/$(package_source "$c_library")/" packaging/notices/linux-static.txt
  } >"$top/LICENSE.txt"
  archive_tree "$top"
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --format=gnu -cf - "$name" | gzip -9n >"dist/$name.tar.gz"
}

# windows_zip: the static program for 64-bit Windows at the top of a zip,
# with a README for the Command Prompt and a .cmd for a double click.
windows_zip() {
  # Stripped by the linker: strip(1) would stamp the program with a time.
  build windows "${windows[@]}" -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s
  local name=quentravolis-$version-win64
  local top=$stage/$name
  mkdir -p "$top"
  cp build/dist-windows/quentravolis.exe "$top/"
  sed "s/@VERSION@/$version/" packaging/windows/README.txt | crlf >"$top/README.txt"
  crlf <packaging/windows/run-quentravolis.cmd >"$top/run-quentravolis.cmd"
  { cat LICENSE
    sed -e "s/@C_LIBRARY@/$(package_source mingw-w64-x86-64-dev)/" \
      -e "s/@GCC_RUNTIME@/$(package_source gcc-mingw-w64-x86-64-posix-runtime)/" packaging/notices/windows.txt
    cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
  } | crlf >"$top/LICENSE.txt"
  archive_tree "$top"
  rm -f "dist/$name.zip"
  (cd "$top" && zip -X -9 -q "../../../dist/$name.zip" quentravolis.exe run-quentravolis.cmd README.txt LICENSE.txt)
}

# web_page: the web edition, one HTML file with the program and the
# simulation engine nec2c inside, and its licence texts beside it. The
# engine is built from Debian's source package, which apt-get source fetches.
web_page() {
  need_source_archive
  build web --toolchain cmake/toolchains/wasm32-wasi.cmake
  cp build/dist-web/quentravolis.html "dist/quentravolis-$version.html"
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

arguments=("$@")
deb amd64
deb arm64 "${aarch64[@]}"
c_library=libc6-dev tarball x86_64
c_library=libc6-dev-arm64-cross tarball aarch64 "${aarch64[@]}"
windows_zip
web_page
sums
rm -rf "$stage"
echo "release: quentravolis $version, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -d "@$SOURCE_DATE_EPOCH" -u '+%Y-%m-%d %H:%M:%S UTC'))"
(cd dist && ls -l --time-style=+ | sed 1d | awk '{ printf "  %9d  %s\n", $5, $NF }')
