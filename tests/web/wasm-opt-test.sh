#!/usr/bin/env bash
# The page's bytes do not depend on whether binaryen is installed: clang 14
# runs wasm-opt at the link when it finds one (cmake/toolchains/wasm32-wasi.cmake).
#   wasm-opt-test.sh FOLDER
# FOLDER is the web build, made with binaryen's wasm-opt in /usr/bin, where
# Debian's clang looks whatever PATH says. With wasm-opt hidden from the
# build alone (in a mount namespace of its own, an empty device mounted over
# it), the folder is configured again, both modules are linked again and the
# page is made again: the compiler never runs wasm-opt, so the objects stand
# as they are. The modules and the page must be the same bytes.
set -euo pipefail
folder=$1
wasm_opt=$(command -v wasm-opt) || { echo "wasm-opt test: no wasm-opt installed to hide (apt-get install binaryen)" >&2; exit 1; }
root=$(cd "$(dirname "$0")/../.." && pwd)
made=(quentravolis.wasm web/engine/nec2c.wasm quentravolis.html)
before=$(mktemp -d)
trap 'rm -rf "$before"' EXIT
for file in "${made[@]}"; do
  [ -f "$folder/$file" ] || { echo "wasm-opt test: FAILED: $folder holds no $file to make again" >&2; exit 1; }
  mkdir -p "$before/$(dirname "$file")"
  mv "$folder/$file" "$before/$file"
done
hidden() {
  unshare --user --map-root-user --mount sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' sh "$wasm_opt" "$@"
}
hidden sh -c '[ ! -x "$1" ]' sh "$wasm_opt" || { echo "wasm-opt test: FAILED: $wasm_opt could not be hidden" >&2; exit 1; }
(cd "$root" && hidden cmake --preset web -B "$folder" >/dev/null && hidden cmake --build "$folder" --target quentravolis_page >/dev/null)
failed=0
for file in "${made[@]}"; do
  if ! cmp -s "$before/$file" "$folder/$file"; then
    echo "wasm-opt test: FAILED: $file is $(wc -c <"$before/$file") bytes with $wasm_opt installed," \
      "$(wc -c <"$folder/$file") with it hidden" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "wasm-opt test: the modules and the page are the same bytes with $wasm_opt installed and hidden" \
  "($(wc -c <"$folder/quentravolis.html") bytes of page)"
