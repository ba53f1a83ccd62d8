#!/usr/bin/env bash
# The page's bytes do not depend on whether binaryen is installed: clang 14
# runs wasm-opt at the link when it finds one (cmake/toolchains/wasm32-wasi.cmake).
#   wasm-opt-test.sh PAGE FOLDER
# PAGE was built with binaryen's wasm-opt in /usr/bin, where Debian's clang
# looks whatever PATH says; the same sources are built again in FOLDER with
# wasm-opt hidden from the build alone (in a mount namespace of its own, an
# empty device mounted over it), and the two pages must be the same bytes.
set -euo pipefail
page=$1 folder=$2
wasm_opt=$(command -v wasm-opt) || { echo "wasm-opt test: no wasm-opt installed to hide (apt-get install binaryen)" >&2; exit 1; }
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$folder"
# nec2c's source as the first build fetched it, rather than a second download.
mkdir -p "$folder/web/engine"
cp -a "$(dirname "$page")/web/engine/source" "$folder/web/engine/"
hidden() {
  unshare --user --map-root-user --mount sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' sh "$wasm_opt" "$@"
}
hidden sh -c '[ ! -x "$1" ]' sh "$wasm_opt" || { echo "wasm-opt test: FAILED: $wasm_opt could not be hidden" >&2; exit 1; }
(cd "$root" && hidden cmake --preset web -B "$folder" >/dev/null && hidden cmake --build "$folder" --target quentravolis_page >/dev/null)
if cmp -s "$page" "$folder/quentravolis.html"; then
  echo "wasm-opt test: the page is the same $(wc -c <"$page") bytes with $wasm_opt installed and hidden"
else
  echo "wasm-opt test: FAILED: the page is $(wc -c <"$page") bytes with $wasm_opt installed," \
    "$(wc -c <"$folder/quentravolis.html") with it hidden" >&2
  exit 1
fi
