#!/bin/sh
# Parallel builds: a clean build of a generated project of 200 C files (and main.c) three ways,
# alternating within each round: `quilor --build` (BuildJobs default: one job per core),
# `make -jN -O -f bench.qlm all` run directly with the same N, and `quilor --build --jobs 1`.
# Prints the medians and the ratios (targets: quilor/make-jN at most 1.10; quilor/serial at most
# 0.25 on 8 or more cores), then the fixed cost on the up-to-date tree (target: under 60 ms),
# and whether the parallel and the serial image are the same bytes.
#
# usage: bench/build_parallel.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 5)
set -eu
. "$(dirname "$0")/benchproject.sh"
. "$(dirname "$0")/benchtargets.sh"
bench_quilor "${1:-build}"
rounds=${2:-5}
jobs=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUILOR_HOME="$work/home" # the default BuildJobs, whatever the user's settings say
mkdir -p "$work/src" "$QUILOR_HOME"
cd "$work"

bench_sources 200 %03d
"$quilor" --build bench.qlr --jobs 1 | tail -2 | sed "s/^/first build (serial): /"
cp bench.hex serial.hex

now() { date +%s%N; }
clean() { make -f bench.qlm clean >/dev/null 2>&1; }
make_times=""
quilor_times=""
serial_times=""
time_make() {
    clean
    t0=$(now); make -j"$jobs" -O -f bench.qlm all >/dev/null 2>&1; t1=$(now)
    make_times="$make_times $(( (t1 - t0) / 1000000 ))"
}
time_quilor() {
    clean
    t0=$(now); "$quilor" --build bench.qlr >/dev/null 2>&1; t1=$(now)
    quilor_times="$quilor_times $(( (t1 - t0) / 1000000 ))"
    cmp -s bench.hex serial.hex || echo "the parallel image differs from the serial one" >&2
}
time_serial() {
    clean
    t0=$(now); "$quilor" --build bench.qlr --jobs 1 >/dev/null 2>&1; t1=$(now)
    serial_times="$serial_times $(( (t1 - t0) / 1000000 ))"
}
bench_alternate "$rounds" time_make time_quilor time_serial

m=$(bench_median "$make_times")
q=$(bench_median "$quilor_times")
s=$(bench_median "$serial_times")
echo "project: 201 C files; $jobs cores; $rounds rounds, clean before each build"
echo "make -j$jobs -O -f bench.qlm all:      median $m ms  ($make_times )"
echo "quilor --build bench.qlr:         median $q ms  ($quilor_times )"
echo "quilor --build bench.qlr --jobs 1: median $s ms  ($serial_times )"
awk -v q="$q" -v m="$m" -v s="$s" 'BEGIN {
    printf "ratio quilor/make -j: %.3f (target <= 1.10)\n", q / m
    printf "ratio quilor/serial:  %.3f (target <= 0.25 on 8 or more cores)\n", q / s }'
cmp -s bench.hex serial.hex && echo "parallel image = serial image, byte for byte"

# The fixed cost alone: both ways on the built tree, where make has nothing to do.
make -j"$jobs" -O -f bench.qlm all >/dev/null 2>&1
t0=$(now); i=0; while [ $i -lt 20 ]; do make -j"$jobs" -O -f bench.qlm all >/dev/null 2>&1; i=$((i + 1)); done; t1=$(now)
t2=$(now); i=0; while [ $i -lt 20 ]; do "$quilor" --build bench.qlr >/dev/null 2>&1; i=$((i + 1)); done; t3=$(now)
awk -v m=$(( (t1 - t0) / 20000 )) -v q=$(( (t3 - t2) / 20000 )) 'BEGIN {
    printf "up-to-date tree, mean of 20: make %.1f ms, quilor %.1f ms (fixed cost %.1f ms; target < 60)\n", m / 1000, q / 1000, (q - m) / 1000 }'
