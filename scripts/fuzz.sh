#!/bin/sh
# Usage: fuzz.sh SECONDS [JOBS]
#
# Runs every harness of the fuzz preset for SECONDS, JOBS at a time (4 by default), each on its own corpus in
# build/fuzz/corpus/NAME, which grows from run to run. Inputs that crash, hang or allocate without bound are kept
# in build/fuzz/findings/NAME. Prints a line for each harness, and fails if any found something.
set -eu
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cd "$(dirname "$0")/../build/fuzz"

if [ "$1" = --harness ]; then
  name=$(basename "$3")
  mkdir -p "corpus/$name" "findings/$name" logs
  "$3" "corpus/$name" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="findings/$name/" >"logs/$name.log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "logs/$name.log")
  echo "$name: ${runs:-no} runs, $(ls "corpus/$name" | wc -l) inputs in its corpus," \
    "$(ls "findings/$name" | wc -l) findings (logs/$name.log)"
  exit 0
fi

ls bin/*_fuzzer | xargs -P "${2:-4}" -n 1 "$self" --harness "$1"
[ -z "$(find findings -type f)" ]
