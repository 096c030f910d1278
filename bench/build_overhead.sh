#!/bin/sh
# Overhead of `quilor --build` over running the same `make -f NAME.qlm all` directly, on a
# generated project of 50 C files (and main.c), both serial (--jobs 1; bench/build_parallel.sh
# measures the parallel build). Each build starts from a clean tree; the two
# ways alternate.
# Prints both medians and their ratio (target: under 1.05).
#
# usage: bench/build_overhead.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 9)
set -eu
. "$(dirname "$0")/benchproject.sh"
build=$(cd "${1:-build}" && pwd)
rounds=${2:-9}
quilor="$build/quilor"
[ -x "$quilor" ] || { echo "no $quilor: build first" >&2; exit 1; }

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
# Alternating which goes first spreads the machine's drift over both.
r=0
while [ $r -lt "$rounds" ]; do
    if [ $((r % 2)) -eq 0 ]; then time_make; time_quilor; else time_quilor; time_make; fi
    r=$((r + 1))
done

median() { printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m=$(median "$make_times")
q=$(median "$quilor_times")
echo "project: 51 C files; $rounds rounds, clean before each build"
echo "make -f bench.qlm all:    median $m ms  ($make_times )"
echo "quilor --build bench.qlr: median $q ms  ($quilor_times )"
awk -v q="$q" -v m="$m" 'BEGIN { printf "ratio quilor/make: %.3f (target < 1.05)\n", q / m }'

# The fixed cost alone: both ways on the built tree, where make has nothing to do.
make -f bench.qlm all >/dev/null 2>&1
t0=$(now); i=0; while [ $i -lt 20 ]; do make -f bench.qlm all >/dev/null 2>&1; i=$((i + 1)); done; t1=$(now)
t2=$(now); i=0; while [ $i -lt 20 ]; do "$quilor" --build bench.qlr --jobs 1 >/dev/null 2>&1; i=$((i + 1)); done; t3=$(now)
awk -v m=$(( (t1 - t0) / 20000 )) -v q=$(( (t3 - t2) / 20000 )) 'BEGIN {
    printf "up-to-date tree, mean of 20: make %.1f ms, quilor %.1f ms (fixed cost %.1f ms)\n", m / 1000, q / 1000, (q - m) / 1000 }'
