#!/bin/sh
# Usage: count-instructions.sh PROGRAM BENCHMARK FUNCTION...
#
# Counts, under callgrind, the instructions that one iteration of a benchmark spends inside the given functions
# (callgrind's patterns, such as 'kivsvg::ReadSVGString*'), and prints the count. Unlike a time, the count stays
# the same on a busy machine, which makes it the measure for how work grows with the size of the input. PROGRAM
# is a benchmark program of build/release/bin; BENCHMARK is the whole name of one of its benchmarks. Valgrind
# is installed when it is missing.
set -eu
[ $# -ge 3 ] || { sed -n '2,8s/^# \{0,1\}//p' "$0" >&2; exit 2; }
program=$1 name=$2
shift 2
"$(dirname "$0")/install-packages.sh" profile

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
set -- --collect-atstart=no $(printf -- "--toggle-collect=%s " "$@")

# Cheap inputs take one iteration under callgrind too, since it is so slow; the count is divided by the number.
valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" "$program" \
  --benchmark_filter="^$name\$" --benchmark_repetitions=1 --benchmark_min_time=0.01 \
  --benchmark_out="$work/run.json" --benchmark_out_format=json >/dev/null 2>"$work/log" ||
  { cat "$work/log" >&2; exit 1; }
iterations=$(sed -n 's/^ *"iterations": \([0-9]*\),$/\1/p' "$work/run.json" | head -n 1)
events=$(sed -n 's/^summary: \([0-9]*\)$/\1/p' "$work/out")
[ -n "$iterations" ] && [ -n "$events" ] || { echo "No benchmark named $name" >&2; exit 1; }
echo "$name: $((events / iterations)) instructions"
