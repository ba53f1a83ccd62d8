#!/usr/bin/env bash
# The Debian package is labelled with the architecture of the program it
# carries: the architecture CPack is configured with (this machine's, as
# CPack takes it, when none is) against the one the program's ELF header
# names, Machine and, for 32-bit ARM, the float ABI.
#   architecture_test.sh PROGRAM CPACK_CONFIG
set -euo pipefail
program=$1 config=$2

# Debian's name for the machine an ELF header describes, or nothing.
elf_architecture() {
  local header machine
  header=$(readelf -h "$1")
  machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
  case $machine in
    *X86-64) echo amd64 ;;
    AArch64) echo arm64 ;;
    ARM)
      if grep -q 'hard-float ABI' <<<"$header"; then echo armhf
      elif grep -q 'soft-float ABI' <<<"$header"; then echo armel
      fi ;;
    'Intel 80386') echo i386 ;;
  esac
}

packaged=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$config")
[ -n "$packaged" ] || packaged=$(dpkg --print-architecture)
built=$(elf_architecture "$program")
[ -n "$built" ] || { echo "no Debian architecture known for $program:"; readelf -h "$program"; exit 1; }
if [ "$packaged" != "$built" ]; then
  echo "the package is for $packaged, but $program is $built code"
  exit 1
fi
echo "the package is for $packaged, and so is $program"
