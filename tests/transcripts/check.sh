#!/usr/bin/env bash
# The whole-run suite: every case under cases/ through the program, bytes
# and exit status compared with what is recorded there.
#   check.sh COMMAND...
# COMMAND is the program, or an emulator and its arguments followed by the
# program. Each case NAME.in runs twice, standard input and output on
# regular files and then on pipes, and must give NAME.out, NAME.err and
# NAME.status both times. Two runs read typical.in with standard output that
# cannot take it: /dev/full (full-device) and closed (closed-output).
#
# It needs bash and coreutils only, and runs on the build machine: the
# emulator, not this script, crosses platforms.
#
# A new case is NAME.in here and the three files recorded from a build whose
# output has been read by eye, e.g. for the files presentation:
#   prog <NAME.in >NAME.out 2>NAME.err; echo $? >NAME.status
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: check.sh COMMAND..." >&2
  exit 2
fi
cases=$(cd "$(dirname "$0")" && pwd)/cases
got=$(mktemp -d)
trap 'rm -rf "$got"' EXIT
passed=0
failed=0

same_bytes() {
  [ "$(md5sum <"$1")" = "$(md5sum <"$2")" ]
}

# Where two files first differ, counted from byte 1.
first_difference() {
  local first second i
  mapfile -t first < <(od -An -v -tx1 -w1 "$1")
  mapfile -t second < <(od -An -v -tx1 -w1 "$2")
  for ((i = 0; i < ${#first[@]} || i < ${#second[@]}; i++)); do
    [ "${first[i]:-end}" = "${second[i]:-end}" ] || break
  done
  echo $((i + 1))
}

# Compares one run (its output in $got) with case NAME; one line per thing
# that differs. Without NAME.out, standard output is not looked at.
compare() {
  local name=$1 presentation=$2 status=$3 stream label differ=
  for stream in out err; do
    label=output
    [ "$stream" = err ] && label=error
    [ "$stream" = out ] && [ ! -e "$cases/$name.out" ] && continue
    if ! same_bytes "$cases/$name.$stream" "$got/$stream"; then
      echo "$name ($presentation): standard $label differs:" \
        "expected $(wc -c <"$cases/$name.$stream") bytes, got $(wc -c <"$got/$stream")," \
        "first difference at byte $(first_difference "$cases/$name.$stream" "$got/$stream")"
      differ=1
    fi
  done
  if [ "$status" != "$(cat "$cases/$name.status")" ]; then
    echo "$name ($presentation): exit status $status, expected $(cat "$cases/$name.status")"
    differ=1
  fi
  if [ -n "$differ" ]; then
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

for input in "$cases"/*.in; do
  name=${input##*/}
  name=${name%.in}
  "$@" <"$input" >"$got/out" 2>"$got/err"
  compare "$name" files $?
  # shellcheck disable=SC2002 # standard input on a pipe is the point
  cat "$input" | "$@" 2>"$got/err" | cat >"$got/out"
  compare "$name" pipes "${PIPESTATUS[1]}"
done

"$@" <"$cases/typical.in" >/dev/full 2>"$got/err"
compare full-device /dev/full $?
"$@" <"$cases/typical.in" >&- 2>"$got/err"
compare closed-output closed $?

echo "transcripts: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
