#!/bin/sh
# The command line's fixed cost: `quilor --build` on an up-to-date tree of 50 C files (and
# main.c), where make finds nothing to do, against `make -f bench.qlm all` alone on the same tree.
# The two alternate, one call each per round; prints both medians and their ratio (target: at most
# 1.5).
#
# usage: bench/cli_fixed_cost.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 41)
set -eu
. "$(dirname "$0")/benchproject.sh"
. "$(dirname "$0")/benchtargets.sh"
bench_quilor "${1:-build}"
rounds=${2:-41}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
bench_sources 50 %02d
# The settings a user has, read by every --build for its jobs.
export QUILOR_HOME="$work/home"
mkdir -p "$QUILOR_HOME"
"$quilor" --build bench.qlr >/dev/null 2>&1 || { echo "the first build failed" >&2; exit 1; }
make -f bench.qlm all 2>&1 | grep -q "Nothing to be done\|is up to date" ||
    { echo "make -f bench.qlm all still finds work" >&2; exit 1; }

# Microseconds of one run of the command.
micros() {
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000 ))
}
make_us=""
quilor_us=""
time_make() { make_us="$make_us $(micros make -f bench.qlm all)"; }
time_quilor() { quilor_us="$quilor_us $(micros "$quilor" --build bench.qlr)"; }
bench_alternate "$rounds" time_make time_quilor
m=$(bench_median "$make_us")
q=$(bench_median "$quilor_us")
echo "quilor --build bench.qlr against make -f bench.qlm all, up-to-date tree of 51 C files; medians of $rounds alternating rounds"
bench_row "quilor --build, up-to-date 50-file tree" "$(awk -v q="$q" 'BEGIN { print q / 1000 }')" \
    make "$(awk -v m="$m" 'BEGIN { print m / 1000 }')" ms "x 1.5"
