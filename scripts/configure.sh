#!/bin/sh
# Usage: configure.sh PRESET [CMAKE-OPTION...]
#
# Configures a CMake preset quietly. When that fails, all that CMake said is shown, in order, so that the line
# naming what was not found is not lost.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --preset "$@" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
