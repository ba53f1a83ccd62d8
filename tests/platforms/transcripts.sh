#!/usr/bin/env bash
# Records what the program does for a fixed set of inputs, as files that can
# be compared byte for byte between builds for different machines:
#   transcripts.sh OUTDIR COMMAND...
# COMMAND runs the program (through an emulator if need be). For each case
# NAME it writes NAME.out (standard output on a file), NAME.err (standard
# error) and NAME.status (the exit status), and the same with standard input
# and output on pipes as NAME.pipe.out, NAME.pipe.err, NAME.pipe.status.
set -uo pipefail
out=$1
shift
mkdir -p "$out"

# name and input (printf %b escapes)
cases=(
  "typical|14.2\n"
  "shown-rounded|7.15\n"
  "tie-above|11.75\r\n"
  "negative|-14.2\n"
  "no-line-break|14.2"
  "blanks-and-unit|  \n\n\t14.2 MHz and the rest\n"
  "signed-exponent|+14.20e0\n"
  "eighteen-digits|1e-17\n"
  "huge|3.4e38\n"
  "infinity|+INF\n"
  "not-a-number|NAN\n"
  "zero|0\n"
  "negative-zero|-0\n"
  "word|fourteen\n"
  "lone-sign|-\n"
  "empty|"
  "length-overflow|1e-37\n"
  "reader-overflow|2e4932\n"
  "tiny-to-zero|1e-50\n"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  printf '%b' "${entry#*|}" >"$out/$name.in"
done
# Long inputs: many digits, and a number behind many empty lines, so that the
# reader refills its buffer many times.
{ printf '7.'; head -c 5000 /dev/zero | tr '\0' 1; printf '\n'; } >"$out/many-digits.in"
{ head -c 40000 /dev/zero | tr '\0' '\n' | sed 's/$/\r/'; printf '14.2\n'; } >"$out/blank-lines.in"

for input in "$out"/*.in; do
  name=${input%.in}
  "$@" <"$input" >"$name.out" 2>"$name.err"
  echo $? >"$name.status"
  cat "$input" | "$@" 2>"$name.pipe.err" | cat >"$name.pipe.out"
  echo "${PIPESTATUS[1]}" >"$name.pipe.status"
done

# Standard output that cannot be written: a full device, a closed descriptor.
"$@" <"$out/typical.in" >/dev/full 2>"$out/full-device.err"
echo $? >"$out/full-device.status"
"$@" <"$out/typical.in" >&- 2>"$out/closed-output.err"
echo $? >"$out/closed-output.status"
exit 0
