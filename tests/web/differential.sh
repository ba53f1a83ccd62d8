#!/usr/bin/env bash
# The module under node's WASI, and through the page's own WASI host, against the
# native program, over the same inputs in the terminal and the file
# presentation:
#   differential.sh NATIVE MODULE.wasm COUNT SEED JOBS DIRECTORY...
# DIRECTORYs hold inputs taken whole (the reader's fuzz corpus, the golden
# cases). Counts the runs whose standard output, standard error (the error
# line) or exit status differ; exits 1 when any did.
set -euo pipefail
web=$(dirname "$0")
root=$web/../..
native=$1 module=$2 count=$3 seed=$4 jobs=$5
shift 5
real=${QUENTRAVOLIS_WEB_REAL_RUNS:-600}
# The hosts write their standard streams to files for every run: on tmpfs
# where there is one, as a disk's journal makes each run wait for its files.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

node "$web/differential-inputs.mjs" "$count" "$seed" "$@" >"$work/inputs"
lines=$(wc -l <"$work/inputs")
split -l $(((lines + jobs - 1) / jobs)) -d -a 3 "$work/inputs" "$work/part."
# The first inputs (the files, the edge texts, some random ones) once more
# with cmake/runners/wasi-run.sh, one node per run: on a real pseudo-terminal and on
# real files, as a person would start it.
head -n "$real" "$work/inputs" >"$work/first"

# One node process per part, every part a loop over its inputs.
each_part() {  # suffix, arguments after the part...
  local suffix=$1 part pids=() pid
  shift
  for part in "$work"/part.*[0-9]; do
    node --no-warnings --expose-gc "$web/differential-wasm.mjs" "$module" "$part" "$@" >"$part.$suffix" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  cat "$work"/part.*."$suffix" >"$work/$suffix"
}
# The hosts side by side, none waiting for another: the time each took to
# finish is printed as it finishes.
timed() {  # what, output file, command...
  local what=$1 output=$2
  shift 2
  "$@" >"$output"
  echo "differential: $what: done after $SECONDS s"
}
SECONDS=0
timed "native program, $lines inputs" "$work/native" \
  python3 "$web/differential-native.py" "$work/inputs" "$jobs" "$native" &
hosts=($!)
timed "module under node's WASI" /dev/null each_part wasm &
hosts+=($!)
timed "module through the page's WASI host" /dev/null each_part shim --shim "$root/web/program.js" &
hosts+=($!)
timed "cmake/runners/wasi-run.sh, $real inputs" "$work/real" \
  python3 "$web/differential-native.py" "$work/first" "$jobs" "$root/cmake/runners/wasi-run.sh" "$module" &
hosts+=($!)
for host in "${hosts[@]}"; do wait "$host"; done
head -n $((2 * real)) "$work/native" >"$work/native-first"

# Lines: presentation, stdout sha1, stderr sha1, status.
compare() {  # name, file[, native lines]
  paste -d ' ' "${3:-$work/native}" "$2" | awk -v name="$1" -v inputs="$work/inputs" '
    {
      runs++
      if ($1 != $5) { print "differential: FAILED: line " NR ": presentations out of step"; out++; next }
      if ($2 != $6) out++
      if ($3 != $7) err++
      if ($4 != $8) status++
      if (($2 != $6 || $3 != $7 || $4 != $8) && shown++ < 10) {
        input = int((NR + 1) / 2)
        print "differential: " name ": input " input " (" $1 "): stdout " ($2 == $6 ? "same" : "differs") \
          ", stderr " ($3 == $7 ? "same" : "differs") ", status " $4 " vs " $8
      }
    }
    END {
      printf "differential: %s: %d runs compared, %d differ in output bytes, %d in the error line, %d in exit status\n",
        name, runs, out, err, status
      exit (out + err + status > 0)
    }'
}
failed=0
compare "node's WASI" "$work/wasm" || failed=1
compare "the page's WASI host" "$work/shim" || failed=1
compare "cmake/runners/wasi-run.sh" "$work/real" "$work/native-first" || failed=1
terminal=$(grep -c '^terminal' "$work/native")
faults=$(awk '$4 == 1' "$work/native" | wc -l)
echo "differential: of the native runs, $terminal on a terminal and as many on a file; $faults runs ended with status 1"
exit $failed
