#!/bin/sh
# Overhead of `quilor --build` over running the same `make -f NAME.qlm all` directly, on a
# generated project of 50 C files (and main.c), both serial (--jobs 1; bench/build_parallel.sh
# measures the parallel build, bench/cli_fixed_cost.sh the up-to-date tree). Each build starts
# from a clean tree; the two ways alternate.
# Prints both medians and their ratio (target: under 1.05).
#
# usage: bench/build_overhead.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 9)
set -eu
. "$(dirname "$0")/benchproject.sh"
. "$(dirname "$0")/benchtargets.sh"
bench_quilor "${1:-build}"
rounds=${2:-9}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cd "$work"

bench_sources 50 %02d
"$quilor" --build bench.qlr | tail -2 | sed "s/^/first build: /"

now() { date +%s%N; }
make_times=""
quilor_times=""
time_make() {
    make -f bench.qlm clean >/dev/null 2>&1
    t0=$(now); make -f bench.qlm all >/dev/null 2>&1; t1=$(now)
    make_times="$make_times $(( (t1 - t0) / 1000000 ))"
}
time_quilor() {
    make -f bench.qlm clean >/dev/null 2>&1
    t0=$(now); "$quilor" --build bench.qlr --jobs 1 >/dev/null 2>&1; t1=$(now)
    quilor_times="$quilor_times $(( (t1 - t0) / 1000000 ))"
}
bench_alternate "$rounds" time_make time_quilor

m=$(bench_median "$make_times")
q=$(bench_median "$quilor_times")
echo "project: 51 C files; $rounds rounds, clean before each build"
echo "make -f bench.qlm all:    median $m ms  ($make_times )"
echo "quilor --build bench.qlr: median $q ms  ($quilor_times )"
bench_row "quilor --build --jobs 1, clean 50-file tree" "$q" make "$m" ms "x 1.05"
