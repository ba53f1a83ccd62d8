#!/usr/bin/env bash
# Measures quentravolis against the floor, a C program that reads its input
# once and writes the 14.2 MHz transcript with one write, each linked both
# ways users get it: statically (the tarballs, the default build) and against
# the shared C library (the Debian packages). Prints the figures of the two
# linkages side by side, each against the floor of the same linkage, with
# their ratios and targets:
#   - instructions of a whole run under callgrind (stable from run to run),
#   - the median wall time of interleaved runs, and the peak resident set,
#   - reading a number behind 1 GiB of blank lines against a bare read loop,
#   - Google Benchmark figures for the reader and the display.
# Fails only when a transcript is wrong: the figures are for reading.
#
#   bench.sh BUILD_DIR GOLDEN_TRANSCRIPT
# ROUNDS (default 301) sets the number of timed runs of each program.
set -euo pipefail
build=$(cd "$1" && pwd)
golden=$2
rounds=${ROUNDS:-301}

cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target quentravolis \
  quentravolis_floor quentravolis_dynamic quentravolis_floor_dynamic quentravolis_read_loop \
  quentravolis_runner quentravolis_reader_bench >/dev/null

program=$build/quentravolis
floor=$build/bench/quentravolis_floor
dynamic=$build/bench/quentravolis_dynamic
dynamic_floor=$build/bench/quentravolis_floor_dynamic
read_loop=$build/bench/quentravolis_read_loop
runner=$build/bench/quentravolis_runner

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quentravolis-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf '14.2\n' >"$scratch/input"

# ratio A B: A / B to three places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# verdict RATIO LIMIT: whether the ratio is within its target.
verdict() { awk -v r="$1" -v l="$2" 'BEGIN { print (r <= l) ? "met" : "NOT met" }'; }
# field NAME LINE: the value of NAME=... in a line of the runner.
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$2"; }
row() { printf '%-40s %14s %14s %7s  %s\n' "$@"; }

wrong=0
check() {  # check WHAT FILE
  if ! cmp -s "$golden" "$2"; then
    echo "WRONG TRANSCRIPT: $1 differs from ${golden##*/}"
    wrong=1
  fi
}

echo "== Linkage"
for binary in "$program" "$floor" "$dynamic" "$dynamic_floor"; do
  if readelf -d "$binary" 2>/dev/null | grep -q NEEDED; then linkage=dynamic; else linkage=static; fi
  heavy=$(nm -C "$binary" 2>/dev/null | grep -cE 'std::(ios_base|locale|basic_ostream|basic_istream)' || true)
  printf '%-26s %-8s %8s bytes, iostreams/locale symbols: %s\n' "${binary##*/}" "$linkage" \
    "$(stat -c %s "$binary")" "$heavy"
done

echo
echo "== One run on 14.2, standard output on a file: each linkage against its floor"
# pair NAME STATIC STATIC_FLOOR DYNAMIC DYNAMIC_FLOOR LIMIT: one row of both
# linkages side by side, each ratio judged against LIMIT (none: no target).
pair() {
  local static_ratio dynamic_ratio target=""
  static_ratio=$(ratio "$2" "$3")
  dynamic_ratio=$(ratio "$4" "$5")
  [ -n "$6" ] && target="<= $6: static $(verdict "$static_ratio" "$6"), dynamic $(verdict "$dynamic_ratio" "$6")"
  printf '%-38s %9s %9s %7s | %9s %9s %7s  %s\n' "$1" "$2" "$3" "$static_ratio" "$4" "$5" \
    "$dynamic_ratio" "$target"
}
printf '%-38s %9s %9s %7s | %9s %9s %7s  %s\n' "" "static" "floor" "ratio" "dynamic" "floor" "ratio" target
"$program" <"$scratch/input" >"$scratch/program.txt"
"$floor" <"$scratch/input" >"$scratch/floor.txt"
"$dynamic" <"$scratch/input" >"$scratch/dynamic.txt"
check "quentravolis" "$scratch/program.txt"
check "the floor" "$scratch/floor.txt"
check "quentravolis, linked dynamically" "$scratch/dynamic.txt"

if command -v valgrind >/dev/null; then
  instructions() {  # instructions [env -i] PROGRAM
    "$@" <"$scratch/input" 2>&1 >"$scratch/callgrind.txt" |
      sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  cg=(valgrind --tool=callgrind --callgrind-out-file=/dev/null)
  counts=()
  for binary in "$program" "$floor" "$dynamic" "$dynamic_floor"; do
    counts+=("$(instructions "${cg[@]}" "$binary")")
    check "${binary##*/} under callgrind" "$scratch/callgrind.txt"
  done
  pair "instructions (callgrind, $(env | wc -l) env lines)" "${counts[@]}" 1.25
  # Most of a static run is the C library's start, which scans the
  # environment: with none, the program's own share shows more.
  counts=()
  for binary in "$program" "$floor" "$dynamic" "$dynamic_floor"; do
    counts+=("$(instructions env -i "${cg[@]}" "$binary")")
  done
  pair "instructions, empty environment" "${counts[@]}" ""
  # What main itself costs, the C library's start and exit left out.
  in_main() {  # in_main PROGRAM
    valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" "$1" \
      <"$scratch/input" >/dev/null 2>&1
    callgrind_annotate --inclusive=yes --threshold=100 "$scratch/callgrind.out" 2>/dev/null |
      sed -n 's/^ *\([0-9,]*\) .*:main \[.*/\1/p' | head -n 1 | tr -d ,
  }
  pair "instructions in main" "$(in_main "$program")" "$(in_main "$floor")" \
    "$(in_main "$dynamic")" "$(in_main "$dynamic_floor")" ""
else
  echo "instructions: valgrind is not installed"
fi

runs=$("$runner" "$rounds" "$scratch/input" "$scratch/timed" "$program" "$floor" "$dynamic" "$dynamic_floor")
check "quentravolis (timed runs)" "$scratch/timed.0"
check "the floor (timed runs)" "$scratch/timed.1"
check "quentravolis, linked dynamically (timed runs)" "$scratch/timed.2"
check "the dynamic floor (timed runs)" "$scratch/timed.3"
# figures NAME: that field of the four programs' timed runs.
figures() { for line in 1 2 3 4; do field "$1" "$(sed -n ${line}p <<<"$runs")"; done; }
mapfile -t medians < <(figures median_us)
pair "median wall time of $rounds runs (us)" "${medians[@]}" 1.05
mapfile -t peaks < <(figures peak_rss_kb)
pair "peak resident set (kB)" "${peaks[@]}" 1.1
short_peak=${peaks[0]}

echo
echo "== 14.2 behind 1 GiB of blank lines, against a loop that only reads the file"
free_kb=$(df -Pk "$scratch" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt $((1300 * 1024)) ]; then
  echo "skipped: only $((free_kb / 1024)) MiB free in ${scratch%/*}, 1300 MiB needed"
else
  { head -c $((1024 * 1024 * 1024)) < <(yes ''); printf '14.2\n'; } >"$scratch/blank"
  row "" quentravolis "read loop" ratio target
  runs=$("$runner" 9 "$scratch/blank" "$scratch/blank-run" "$read_loop" "$program")
  rm -f "$scratch/blank"
  check "quentravolis behind 1 GiB of blank lines" "$scratch/blank-run.1"
  base=$(sed -n 1p <<<"$runs")
  ours=$(sed -n 2p <<<"$runs")
  ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
  r=$(ratio "$(field median_us "$ours")" "$(field median_us "$base")")
  row "median wall time of 9 runs (ms)" "$(ms "$(field median_us "$ours")")" \
    "$(ms "$(field median_us "$base")")" "$r" "<= 2 $(verdict "$r" 2)"
  big_peak=$(field peak_rss_kb "$ours")
  row "peak resident set (kB)" "$big_peak" "$(field peak_rss_kb "$base")" \
    "$(ratio "$big_peak" "$(field peak_rss_kb "$base")")" ""
  # A long input fills the whole 16 KiB input buffer where a short one
  # touches one page of it: the peak grows by those pages, never with the
  # length of the input.
  if [ "$big_peak" -le "$short_peak" ]; then same="met"; else same="NOT met (+$((big_peak - short_peak)) kB)"; fi
  row "peak against 14.2 alone (kB)" "$big_peak" "$short_peak" "$(ratio "$big_peak" "$short_peak")" \
    "same peak $same"
fi

echo
echo "== Google Benchmark: the reader and the display"
"$build/bench/quentravolis_reader_bench" --benchmark_min_time=0.2 --benchmark_color=false 2>&1 |
  grep -vE '^\*\*\*|^$'

echo
if [ "$wrong" -ne 0 ]; then
  echo "bench: a transcript is wrong"
  exit 1
fi
echo "bench: every transcript matches ${golden##*/}"
