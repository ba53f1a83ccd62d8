#!/usr/bin/env bash
# Whole runs of the Windows program that the transcript suite cannot show:
#   whole_run.sh CHECK TYPICAL_OUT COMMAND...
# COMMAND runs the program (under wine, the emulator and the .exe); the run
# types 14.2, whose transcript is TYPICAL_OUT. CHECK is one of
#   broken_pipe        Windows has no SIGPIPE: when the reader of standard
#                      output is gone before the input arrives, the run ends
#                      with status 1 and the write error;
#   pipe_holds_output  on a pipe nothing is written before the number has
#                      been read, and then the whole run;
#   console            on a console the prompt stands on the screen before
#                      any input, the heading does not, and the run ends well
#                      once the number is typed.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: whole_run.sh broken_pipe|pipe_holds_output|console TYPICAL_OUT COMMAND..." >&2
  exit 2
fi
check=$1 typical=$2
shift 2
program=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"  # fail

broken_pipe() {
  mkfifo "$work/input"
  local status
  status=$({ { code=0; "${program[@]}" <"$work/input" 2>"$work/err" || code=$?; echo $code >&3; } |
    { exec <&-; printf '14.2\n' >"$work/input"; }; } 3>&1)
  [ "$status" = 1 ] && [ "$(cat "$work/err")" = $'Write error: Broken pipe.\r' ] ||
    fail "broken pipe: status $status, standard error: $(od -c "$work/err")"
  echo "a broken pipe ends the run with status 1 and the write error"
}

pipe_holds_output() {
  mkfifo "$work/number"
  "${program[@]}" <"$work/number" >"$work/held.out" 2>"$work/held.err" &
  local run=$!
  exec 5>"$work/number"
  sleep 3
  [ -s "$work/held.out" ] && fail "output on a pipe before any input: $(head -c 80 "$work/held.out")"
  printf '14.2\n' >&5
  exec 5>&-
  wait "$run" || fail "the run on pipes ended with status $?"
  cmp -s "$work/held.out" "$typical" || fail "the run on pipes differs from $typical"
  echo "on a pipe nothing was written in 3 s before the input, then the whole run"
}

console() {
  # Under wine a console is wine's own rendering of the screen, escape
  # sequences between the texts, so it is not compared byte for byte.
  # Enter is a carriage return on a terminal.
  local prompt='Please enter frequency in MHZ\. ->' tenths status=0 console
  mkfifo "$work/keys"
  timeout 120 script -q -e -c "$(printf '%q ' "${program[@]}")" /dev/null \
    <"$work/keys" >"$work/screen" 2>&1 &
  console=$!
  exec 4>"$work/keys"
  for ((tenths = 0; tenths < 300; tenths++)); do
    grep -q "$prompt" "$work/screen" && break
    sleep 0.1
  done
  if ! grep -q "$prompt" "$work/screen" || grep -q 'Formula' "$work/screen"; then
    fail "the console did not show the prompt alone before input: $(cat -v "$work/screen")"
  fi
  printf '14.2\r' >&4
  wait "$console" || status=$?
  exec 4>&-
  [ "$status" -eq 0 ] && grep -q 'by the Quentravolis authors' "$work/screen" ||
    fail "the console run ended with status $status: $(cat -v "$work/screen")"
  echo "a console showed the prompt alone after $((tenths * 100)) ms, and the run ended with status 0"
}

case $check in
  broken_pipe | pipe_holds_output | console) "$check" ;;
  *) echo "whole_run.sh: no check \"$check\"" >&2; exit 2 ;;
esac
