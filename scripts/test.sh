#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every suite: the native
# build first, then each stage under scripts/stages in name order. Each
# stage proves something (its "# Proves:" line) or fails.
# QUENTRAVOLIS_SKIP="platforms fuzz" leaves stages out by name (the file
# name without its number); the closing line then names the proofs left out.
# Under CI (CI set, and not "false") nothing may be left out.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

read -ra skip <<<"${QUENTRAVOLIS_SKIP:-}"
for name in "${skip[@]}"; do
  compgen -G "scripts/stages/*-$name.sh" >/dev/null ||
    fail "QUENTRAVOLIS_SKIP names no stage \"$name\"; the stages:" \
      "$(for stage in scripts/stages/*.sh; do script_name "$stage"; done | paste -sd' ')"
done
refuse_skip_under_ci "${skip[*]}" || exit 1

need_packages "${native_test_packages[@]}"
cmake --workflow --preset release

left_out=()
for stage in scripts/stages/*.sh; do
  name=$(script_name "$stage")
  if [[ " ${skip[*]} " == *" $name "* ]]; then
    echo "=== ${stage##*/}: left out (QUENTRAVOLIS_SKIP)"
    left_out+=("$name: $(sed -n 's/^# Proves: //p' "$stage")")
    continue
  fi
  echo "=== ${stage##*/}"
  bash "$stage"
done
if [ ${#left_out[@]} -eq 0 ]; then
  echo "All suites passed."
else
  joined=$(printf '; %s' "${left_out[@]}")
  echo "The suites that ran passed, but these were left out (QUENTRAVOLIS_SKIP) and are NOT proven: ${joined#; }."
fi
