#!/bin/sh
# Builds and runs the code-insight benchmark: tokenising and parsing the avr-libc headers that the
# header scan queues, against universal-ctags on the same list, and loading the cache.
#
#   bench/bench_insight.sh [INCLUDE_DIR] [ROUNDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
cmake --build "$build" --target bench_insight >/dev/null
"$build/bench/bench_insight" "${1:-/usr/lib/avr/include}" "${2:-11}"
